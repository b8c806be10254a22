/*
 * Implements the point queues and the list of queues handed to process. addParameterData keeps at
 * most one queue per id, points are appended in call order, and Add and LastValue are host-side
 * shortcuts over the same storage.
 */
#include "tools/host/ParameterChanges.h"

namespace qt::host {

using namespace Steinberg;

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return kInvalidArgument;
  sampleOffset = mPoints[static_cast<size_t>(index)].first;
  value = mPoints[static_cast<size_t>(index)].second;
  return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
  // Points are never sorted or merged: the new index is the old count, even when a sample offset
  // repeats.
  index = getPointCount();
  mPoints.emplace_back(sampleOffset, value);
  return kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return mQueues[static_cast<size_t>(index)].get();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
  // A linear search keeps one queue per id, so a second Add for the same id appends to the queue
  // that already exists.
  for (size_t i = 0; i < mQueues.size(); ++i) {
    if (mQueues[i]->getParameterId() == id) {
      index = static_cast<int32>(i);
      return mQueues[i].get();
    }
  }
  index = getParameterCount();
  mQueues.push_back(std::make_unique<ParamValueQueue>(id));
  return mQueues.back().get();
}

void ParameterChanges::Add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value) {
  int32 index = 0;
  // index is only an out-parameter here, and both values it receives are discarded.
  addParameterData(id, index)->addPoint(sampleOffset, value, index);
}

bool ParameterChanges::LastValue(Vst::ParamID id, Vst::ParamValue& value) {
  for (auto& queue : mQueues) {
    // Only the last point of the matching queue is read. An id whose queue is empty is skipped,
    // and when nothing matches the result is false with value untouched.
    if (queue->getParameterId() != id || queue->getPointCount() == 0) continue;
    int32 offset = 0;
    return queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk;
  }
  return false;
}

}  // namespace qt::host
