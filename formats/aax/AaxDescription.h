#pragma once

#include <string_view>

#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AaxChannelIo.h"
#include "platform/aax/AaxSetupInfo.h"

namespace qt::aax {

// The identity the AAX library registers under.
inline constexpr const char* kAaxEffectId = "com.Quorva.aax.QuorvaTrelix";
// Native type IDs of the mono and stereo configurations, then their AudioSuite type IDs.
inline constexpr AAX_CTypeID kAaxTypeIds[4] = {0x49454631, 0x49454632, 0x49454131, 0x49454132};  // IEF1 IEF2 IEA1 IEA2
inline constexpr AAX_CTypeID kEffectCreateProcId = 0;
inline constexpr AAX_CTypeID kEditorCreateProcId = 1;

// Describes the one effect of this library into the collection: names, category, one algorithm
// per channel configuration, the create procedures, its registration, then the maker and the
// package version. Returns the OR of every failing result (AAX_SUCCESS when none failed), or
// AAX_ERROR_NULL_OBJECT at once when the collection gives no descriptor. A failing algorithm
// description passes through as AaxFailure.
AAX_Result DescribeAaxEffect(AAX_ICollection* collection);

// Adds each line of name up to the first empty one as an effect name and a collection name; returns
// the OR of the effect-name results (the collection's are not used).
AAX_Result AddEffectNames(AAX_ICollection& collection, AAX_IEffectDescriptor& descriptor, std::string_view name);

// Sets the part of a fresh setup record that this plug-in's algorithm of config needs.
void FillAaxSetupInfo(const AaxChannelConfig& config, AAX_CTypeID nativeId, AAX_CTypeID audioSuiteId,
                      AaxSetupInfo& setup);

}  // namespace qt::aax
