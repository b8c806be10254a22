/*
 * Defines the IParameterChanges pieces for one process call: per-parameter queues of (sample
 * offset, value) points, and the list of queues that process receives. The list owns its queues
 * through unique_ptr, so the pointers getParameterData and addParameterData return stay valid
 * until Clear drops every queue. Both types are HostUnknown, so the plug-in's reference counting
 * never frees them.
 */
#pragma once

#include "tools/host/HostUnknown.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <memory>
#include <utility>
#include <vector>

namespace qt::host {

// One parameter's automation points for a block, in the order they were added.
class ParamValueQueue final : public HostUnknown<Steinberg::Vst::IParamValueQueue> {
 public:
  explicit ParamValueQueue(Steinberg::Vst::ParamID id) : mId(id) {}

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
  Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(mPoints.size()); }
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

 private:
  Steinberg::Vst::ParamID mId;
  // Each pair is a sample offset and a normalized value; a pair's place in the vector is the index
  // getPoint takes.
  std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> mPoints;
};

// The parameter changes of one process call, input or output.
class ParameterChanges final : public HostUnknown<Steinberg::Vst::IParameterChanges> {
 public:
  Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(mQueues.size()); }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;

  void Add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
  // Clear removes the queues themselves, so the next block starts with a parameter count of zero.
  void Clear() { mQueues.clear(); }
  // The last point of the queue for id, if any.
  bool LastValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue& value);

 private:
  std::vector<std::unique_ptr<ParamValueQueue>> mQueues;
};

}  // namespace qt::host
