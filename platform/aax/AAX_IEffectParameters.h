#pragma once

#include <cstdint>

#include "platform/aax/AAX_IController.h"

namespace qt::aax {

// What the host notifies an effect of.
enum AAX_ENotificationEvent : AAX_CTypeID {
  // Data: the track's name as UTF-8 bytes (not necessarily terminated); size: their count.
  AAX_eNotificationEvent_TrackNameChanged = 0x74726E6D,  // 'trnm'
};

// The effect object the host makes with the effect's create procedure. It holds one reference at
// creation; the last Release ends it.
class AAX_IEffectParameters {
 public:
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

  // The host's side of this instance; it must outlive Uninitialize.
  virtual AAX_Result Initialize(AAX_IController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;

  // Parameters, identified by their index + 1 as decimal text.
  virtual AAX_Result GetNumberOfParameters(std::int32_t* count) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(const char* paramId, double* normalized) const = 0;
  // The host sets a parameter (automation or its own controls).
  virtual AAX_Result UpdateParameterNormalizedValue(const char* paramId, double normalized) = 0;

  // The saved state.
  virtual AAX_Result GetChunkSize(AAX_CTypeID chunkId, std::uint32_t* size) = 0;
  // Writes the state into the host's buffer of capacity bytes and sets *size to the bytes written.
  virtual AAX_Result GetChunk(AAX_CTypeID chunkId, void* data, std::uint32_t capacity, std::uint32_t* size) = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID chunkId, const void* data, std::uint32_t size) = 0;

  virtual AAX_Result NotificationReceived(AAX_CTypeID type, const void* data, std::uint32_t size) = 0;

  // One block of the algorithm the instance runs, on the audio thread.
  virtual void RenderAudio(const float* const* inputs, std::int32_t nInputs, float* const* outputs,
                           std::int32_t nOutputs, std::int32_t nFrames) = 0;

 protected:
  ~AAX_IEffectParameters() = default;
};

}  // namespace qt::aax
