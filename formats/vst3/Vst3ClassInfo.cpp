#include "formats/vst3/Vst3ClassInfo.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

namespace qt::vst3 {
namespace {

using namespace Steinberg;

constexpr uint32 kClassIdWord1 = 0xF2AEE70D;
constexpr uint32 kClassIdWord2 = 0x00DE4F4E;
// The maker and product codes, the first character in the most significant byte. Stated here so the
// class identifier never depends on run-time data.
constexpr uint32 kMakerCode = ('Q' << 24) | ('v' << 16) | ('r' << 8) | 'a';
constexpr uint32 kProductCode = ('D' << 24) | ('e' << 16) | ('D' << 8) | 'o';

constexpr const char* kVendor = "Quorva";
constexpr const char* kVendorUrl = "https://quorva.example";
constexpr const char* kVendorEmail = "support@quorva.example";
constexpr const char* kClassName = "QuorvaTrelix";
constexpr const char* kSubCategories = "Fx|Saturation";
constexpr const char* kClassVersion = "1.0.1";
constexpr const char* kSdkVersion = "VST 3.7.7";

}  // namespace

FUID MakeClassId() { return FUID(kClassIdWord1, kClassIdWord2, kMakerCode, kProductCode); }

PFactoryInfo MakeFactoryInfo() { return PFactoryInfo(kVendor, kVendorUrl, kVendorEmail, PFactoryInfo::kUnicode); }

const PClassInfo2& DescribeClass() {
  static const PClassInfo2 info(MakeClassId().toTUID(), PClassInfo::kManyInstances, kVstAudioEffectClass, kClassName,
                                Vst::kSimpleModeSupported, kSubCategories, nullptr, kClassVersion, kSdkVersion);
  return info;
}

}  // namespace qt::vst3
