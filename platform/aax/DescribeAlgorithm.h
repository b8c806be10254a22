#pragma once

#include "platform/aax/AAX_IEffectDescriptor.h"
#include "platform/aax/AaxSetupInfo.h"

namespace qt::aax {

// Adds to the descriptor one algorithm component as the record describes it: audio input and
// output, the MIDI nodes the record asks for, the transport node, meters, side chain and auxiliary
// outputs when asked for, and the property map with the identifiers, stem formats, latency and
// bypass. Returns AAX_SUCCESS; a failing descriptor call is raised as AaxFailure instead.
AAX_Result DescribeAlgorithm(AAX_IEffectDescriptor& descriptor, const AaxSetupInfo& setup);

}  // namespace qt::aax
