#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "tools/host/ComponentHandler.h"

namespace qt::host {

// Whether the edits of `id` the host heard are begin, one or more values, end, over again (at least
// one gesture), and, when `thread` is given, all made on that thread.
inline ::testing::AssertionResult WellFormedEdits(const std::vector<ComponentHandler::Edit>& edits,
                                                  Steinberg::Vst::ParamID id,
                                                  std::optional<std::thread::id> thread = std::nullopt) {
  using EditCall = ComponentHandler::EditCall;
  EditCall previous = EditCall::kEnd;
  int seen = 0;
  for (const ComponentHandler::Edit& edit : edits) {
    if (edit.id != id) continue;
    ++seen;
    if (thread && edit.thread != *thread) return ::testing::AssertionFailure() << "an edit off the UI thread";
    const bool follows = edit.call == EditCall::kBegin ? previous == EditCall::kEnd : previous != EditCall::kEnd;
    if (!follows) return ::testing::AssertionFailure() << "edit " << seen << " of " << id << " out of order";
    previous = edit.call;
  }
  if (seen == 0) return ::testing::AssertionFailure() << "no edits of " << id;
  if (previous != EditCall::kEnd) return ::testing::AssertionFailure() << "the last edit of " << id << " is not ended";
  return ::testing::AssertionSuccess();
}

}  // namespace qt::host
