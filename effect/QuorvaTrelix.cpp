#include "effect/QuorvaTrelix.h"

#include "effect/EffectConfig.h"
#include "effect/ParamTable.h"
#include "effect/VersionProfile.h"

namespace qt {

namespace {

constexpr double kClipperRatio = 1000.0;
// The clippers' settings until the parameters are first applied.
constexpr double kStartNegativeCeilingDb = -1.0;
constexpr double kStartPositiveCeilingDb = 1.0;

}  // namespace

QuorvaTrelix::QuorvaTrelix(const InstanceInfo& info) : FormatWrapper(info, MakePluginConfig()) {
  DefineParams(*this);
  SetEditorInitFunction([this] { LoadEditorPage(); });
  PassEmptyBlocks(!kVersionProfile.emptyBlocksEndEarly);
  SetAnnouncesAllParamsOnInit(kVersionProfile.wrapperAnnouncesAllParams);
  mDryBuffers.resize(kMaxChannels);
  for (int c = 0; c < kMaxChannels; ++c) {
    mClippers[c].SetRatio(kClipperRatio);
    mClippers[c].SetNegativeCeiling(kStartNegativeCeilingDb);
    mClippers[c].SetPositiveCeiling(kStartPositiveCeilingDb);
    mInputPeaks[c].Store(0.0);
    mOutputPeaks[c].Store(0.0);
  }
  // For the framework's block size until the host announces one: the first block, which reconfigures,
  // then finds every buffer in place.
  PrepareOversampledBuffers(BlockSize());
  mUiMode = LoadPreferences();
  FillFactoryPresets(nullptr, 1);
}

}  // namespace qt
