#pragma once

#include <source_location>

namespace qt::aax {

// The host's trace facility, when it offers one.
class AAX_ITrace {
 public:
  virtual ~AAX_ITrace() = default;
  // One line of the plug-in's diagnostics: a condition that failed and where.
  virtual void Trace(const char* text, const char* file, int line) = 0;
};

// Hands the condition text with the caller's source location to the host's trace facility of the
// registration under way; nothing when the host gave none.
void TraceFailure(const char* condition, std::source_location where = std::source_location::current());

// The host's trace facility for the lifetime of this object (registration runs on one thread).
class ScopedTraceFacility {
 public:
  explicit ScopedTraceFacility(AAX_ITrace* trace);
  ~ScopedTraceFacility();
  ScopedTraceFacility(const ScopedTraceFacility&) = delete;
  ScopedTraceFacility& operator=(const ScopedTraceFacility&) = delete;

 private:
  AAX_ITrace* mPrevious;
};

}  // namespace qt::aax
