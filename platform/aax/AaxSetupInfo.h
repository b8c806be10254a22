/*
 * Sets the starting values of the framework's record of one algorithm: which MIDI nodes it wants
 * with their names and masks, its meters, auxiliary output stems, stem formats, identifiers,
 * latency and flags. DescribeAlgorithm reads a filled record. It also compares two flags with a
 * newly built record, so changing their starting values here changes which properties get
 * described.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/aax/AaxResult.h"
#include "platform/aax/AaxStemFormat.h"

namespace qt::aax {

// Sizes the auxiliary stem arrays. DescribeAlgorithm describes at most this many stems, even when
// mNumAuxOutputStems is larger.
inline constexpr int kMaxAuxOutputStems = 32;
// The four-character code 'none': no identifier given.
inline constexpr AAX_CTypeID kNoTypeId = 0x6E6F6E65;

// The framework's record of one algorithm, which DescribeAlgorithm reads; a new record holds the
// starting values below.
struct AaxSetupInfo {
  bool mNeedsGlobalMIDI = false;
  std::string mGlobalMIDINodeName = "GlobalMIDI";
  std::uint32_t mGlobalMIDIEventMask = 0xFFFF;
  bool mNeedsInputMIDI = false;
  std::string mInputMIDINodeName = "InputMIDI";
  std::uint32_t mInputMIDIChannelMask = 0xFFFF;
  // These extra local input nodes repeat the first node's name and mask. They are added only when
  // mNeedsInputMIDI is set.
  std::int32_t mNumAdditionalInputMIDINodes = 0;
  bool mNeedsOutputMIDI = false;
  std::string mOutputMIDINodeName = "OutputMIDI";
  std::uint32_t mOutputMIDIChannelMask = 0xFFFF;
  bool mNeedsTransport = false;
  std::string mTransportMIDINodeName = "Transport";
  std::int32_t mNumMeters = 0;
  // The record does not own this array. It must hold at least mNumMeters identifiers. No meters
  // are described when it is null or the count is not positive.
  const AAX_CTypeID* mMeterIDs = nullptr;
  std::int32_t mNumAuxOutputStems = 0;
  std::array<std::string, kMaxAuxOutputStems> mAuxOutputStemNames{};
  // Every stem starts as mono, so a stem whose format is never set is described as mono.
  std::array<AAX_EStemFormat, kMaxAuxOutputStems> mAuxOutputStemFormats = [] {
    std::array<AAX_EStemFormat, kMaxAuxOutputStems> formats{};
    formats.fill(AAX_eStemFormat_Mono);
    return formats;
  }();
  AAX_EStemFormat mHybridInputStemFormat = AAX_eStemFormat_None;
  AAX_EStemFormat mHybridOutputStemFormat = AAX_eStemFormat_None;
  AAX_EStemFormat mInputStemFormat = AAX_eStemFormat_Mono;
  AAX_EStemFormat mOutputStemFormat = AAX_eStemFormat_Mono;
  bool mCanBypass = true;
  bool mWantsSideChain = false;
  AAX_CTypeID mManufacturerID = kNoTypeId;
  AAX_CTypeID mProductID = kNoTypeId;
  AAX_CTypeID mPluginID = kNoTypeId;
  AAX_CTypeID mAudioSuiteID = kNoTypeId;
  std::int32_t mLatency = 0;
  // Described only when they differ from these values.
  bool mUsesHostGeneratedGUI = false;
  bool mSupportsMultiMono = true;
};

}  // namespace qt::aax
