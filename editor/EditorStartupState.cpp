/*
 * Sends the page what it needs when it opens: every parameter value, then one JSON object of
 * plug-in information, then a freshly scanned list of user preset names.
 */
#include <nlohmann/json.hpp>
#include <string>

#include "editor/EditorTags.h"
#include "editor/PageJson.h"
#include "effect/EffectConfig.h"
#include "effect/QuorvaTrelix.h"
#include "effect/VersionProfile.h"

namespace qt {

namespace {

using Json = nlohmann::json;

constexpr const char* kCopyright = "Copyright 2024 Quorva";

}  // namespace

void QuorvaTrelix::SendUserPresetList() {
  const std::string list = SerializeForPage(Json(mUserPresetNames));
  SendMessageToEditor(kMsgTagUserPresetList, static_cast<int>(list.size()), list.data());
}

void QuorvaTrelix::SendEditorStartupState() {
  SendAllParamValuesToEditor();

  const Json info{
      {"manufacturer", Config().makerName},
      {"name", Config().effectName},
      {"version", kVersionProfile.versionText},
      {"copyright", kCopyright},
      {"buildDate", kVersionProfile.buildDate},
      {"width", Config().editorWidth},
      {"height", Config().editorHeight},
      {"trackname", HostTrackName()},
      {"dark", mUiMode},
      {"factoryPresets", FactoryPresetNames()},
  };
  const std::string text = SerializeForPage(info);
  SendMessageToEditor(kMsgTagPlugInfo, static_cast<int>(text.size()), text.data());

  ScanUserPresets();
  SendUserPresetList();
  // The next SendMetersAndCurve sees the flag, recomputes the transfer curve and sends it to the
  // page that just opened.
  mCurveDirty.Store(true);
}

}  // namespace qt
