#pragma once

#include <hwy/highway.h>

#include <cstdint>

namespace qt::test {

// Runs f(name) once for every instruction set the kernels were compiled for and this CPU runs, with
// the run-time dispatch forced to it, then gives the dispatch back its own choice.
template <typename F>
void ForEachSimdTarget(F&& f) {
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    f(hwy::TargetName(target));
  }
  hwy::SetSupportedTargetsForTest(0);
}

}  // namespace qt::test
