/*
 * Fills the framework's plug-in configuration: parameter and preset counts, one-in-one-out or
 * two-in-two-out audio, names and four-character codes, no MIDI, state saved as chunks, and a
 * fixed-size editor whose size limits come from the version profile.
 */
#include "effect/EffectConfig.h"

#include "effect/ParamIndex.h"
#include "effect/VersionProfile.h"

namespace qt {

namespace {

constexpr const char* kMakerName = "Quorva";
constexpr int kEditorWidth = 1080;
constexpr int kEditorHeight = 720;

}  // namespace

PluginConfig MakePluginConfig() {
  PluginConfig config;
  config.paramCount = kParamCount;
  config.presetCount = 1;
  // Processing handles at most kMaxChannels, two, channels.
  config.channelIo = "1-1 2-2";
  config.effectName = kPluginName;
  config.productName = kPluginName;
  config.makerName = kMakerName;
  config.versionCode = kVersionProfile.versionCode;
  config.productCode = FourCharCode("DeDo");
  config.makerCode = FourCharCode("Qvra");
  // Zero at start; the oversampling's latency is reported once the oversamplers are configured.
  config.latency = 0;
  config.midiIn = false;
  config.midiOut = false;
  config.mpe = false;
  config.stateChunks = true;
  config.pluginKind = 0;
  config.hasEditor = true;
  config.editorWidth = kEditorWidth;
  config.editorHeight = kEditorHeight;
  config.minEditorWidth = kVersionProfile.minEditorWidth;
  config.maxEditorWidth = kVersionProfile.maxEditorWidth;
  config.minEditorHeight = kVersionProfile.minEditorHeight;
  config.maxEditorHeight = kVersionProfile.maxEditorHeight;
  config.hostResizable = false;
  return config;
}

}  // namespace qt
