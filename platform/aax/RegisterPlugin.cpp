/*
 * Runs the effect-description callback against a fresh collection from the host, with the host's
 * trace facility installed, and turns any exception into a traced AAX error code.
 */
#include "platform/aax/RegisterPlugin.h"

#include <string>

namespace qt::aax {

namespace {

void TraceException(const char* what) {
  const std::string text = std::string("AAXRegisterPlugin exception caught: ") + what;
  TraceFailure(text.c_str());
}

}  // namespace

AAX_Result RegisterPlugin(IACFUnknown* host, AAX_ICollection** definition, DescribeEffects describe) {
  // Cleared first, so every failing return leaves the caller's pointer null.
  if (definition != nullptr) *definition = nullptr;
  if (host == nullptr || definition == nullptr) return AAX_ERROR_NULL_ARGUMENT;
  // Installed for the whole describe call, so failures traced inside it reach this host's
  // facility.
  const ScopedTraceFacility trace(host->TraceFacility());
  AAX_ICollection* collection = host->NewCollection();
  if (collection == nullptr) return AAX_ERROR_NULL_OBJECT;
  AAX_Result result = AAX_SUCCESS;
  try {
    result = describe(collection);
  } catch (const AaxFailure& failure) {
    TraceException(failure.what());
    result = failure.Result();
  } catch (const std::exception& exception) {
    TraceException(exception.what());
    result = AAX_ERROR_UNKNOWN_EXCEPTION;
  } catch (...) {
    TraceException("unknown exception");
    result = AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  // The collection is handed out only on success.
  if (result == AAX_SUCCESS) *definition = collection;
  return result;
}

}  // namespace qt::aax
