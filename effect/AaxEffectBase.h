#pragma once

#include "platform/aax/IPlugAAX.h"

namespace qt {

// What the effect adds in the AAX library on top of the framework's AAX wrapper: its view object
// for the host's editor container, and its answer to a resized host window.
class AaxEffectBase : public IPlugAAX {
 public:
  using IPlugAAX::IPlugAAX;

  // The same object for the whole life of the effect; never null.
  aax::IPlugAAXView_Interface* GetEmbeddedAaxView() override { return &mAaxView; }

  // The web view takes the window's size and the host is asked for it. No AAX host action reports
  // a resized window, so nothing calls this in the AAX library.
  void ResizeEditorToHostWindow(int width, int height) override { ResizeEditorView(width, height); }

 private:
  aax::IPlugAAXView_Interface mAaxView;
};

}  // namespace qt
