#pragma once

#include <memory>
#include <type_traits>

namespace qt {

// The processing callback an oversampler runs at its rate: (input channel pointers, output channel
// pointers, frame count). A non-owning reference to a callable (object pointer plus trampoline), so
// passing a lambda never allocates. It refers to the callable it was made from and is valid only while
// that lives: build it in the call that uses it, never store it.
class OversamplerCallback {
 public:
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, OversamplerCallback> &&
             std::is_object_v<std::remove_reference_t<F>> &&
             std::is_invocable_r_v<void, std::remove_reference_t<F>&, double**, double**, int>)
  OversamplerCallback(F&& callable) noexcept  // NOLINT(google-explicit-constructor)
      : mCallable(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        mTrampoline([](void* callable, double** inputs, double** outputs, int nFrames) {
          (*static_cast<std::remove_reference_t<F>*>(callable))(inputs, outputs, nFrames);
        }) {}

  void operator()(double** inputs, double** outputs, int nFrames) const {
    mTrampoline(mCallable, inputs, outputs, nFrames);
  }

 private:
  void* mCallable;
  void (*mTrampoline)(void*, double**, double**, int);
};

}  // namespace qt
