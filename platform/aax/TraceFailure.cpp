/*
 * Keeps the trace facility per thread; each scope installs one and restores the previous one on
 * exit, so scopes nest.
 */
#include "platform/aax/TraceFailure.h"

namespace qt::aax {

namespace {

thread_local AAX_ITrace* tTrace = nullptr;

}  // namespace

void TraceFailure(const char* condition, std::source_location where) {
  if (tTrace != nullptr) tTrace->Trace(condition, where.file_name(), static_cast<int>(where.line()));
}

ScopedTraceFacility::ScopedTraceFacility(AAX_ITrace* trace) : mPrevious(tTrace) { tTrace = trace; }

ScopedTraceFacility::~ScopedTraceFacility() { tTrace = mPrevious; }

}  // namespace qt::aax
