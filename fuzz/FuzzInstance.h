// What every fuzz target shares: one effect instance for the whole run in a private per-user folder,
// and the check that whatever an input did, the instance still writes a complete state text that
// holds every parameter inside its range and reads back whole.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "effect/VersionProfile.h"
#include "platform/framework/EditorLoop.h"

namespace qt::fuzz {

using Json = nlohmann::json;

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// One instance for the whole run. Its per-user folder lives in a private data home, removed at exit.
struct Instance {
  Instance() : dataHome(MakeDataHome()), effect(qt::CreatePluginInstance(qt::InstanceInfo{&loop})) {
    effect->Initialize();
  }
  ~Instance() {
    effect.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataHome, ignored);
  }

  static std::string MakeDataHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qt-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Fail("no temporary folder");
    setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    return pattern;
  }

  std::string dataHome;
  qt::EditorLoop loop;
  std::unique_ptr<qt::QuorvaTrelix> effect;
};

// The state the instance writes now, for comparing before and after an input.
inline std::vector<std::uint8_t> WrittenState(qt::QuorvaTrelix& effect) {
  qt::StateChunk chunk;
  effect.WriteStateChunk(chunk);
  return {chunk.Data(), chunk.Data() + chunk.Size()};
}

// The written state must be a length field, then that many bytes of JSON naming every parameter in
// order with its current value.
inline void CheckWrittenState(qt::QuorvaTrelix& effect) {
  qt::StateChunk chunk;
  if (!effect.WriteStateChunk(chunk)) Fail("empty state written");
  std::int32_t length = 0;
  if (!chunk.ReadInt32(0, length) || length != chunk.Size() - 4) Fail("length field does not match");

  const std::string text(reinterpret_cast<const char*>(chunk.Data()) + 4, static_cast<std::size_t>(length));
  const Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) Fail("state text is not a JSON object");
  if (document.value("version", std::string()) != qt::kVersionProfile.versionText) Fail("wrong version");
  const auto params = document.find("params");
  if (params == document.end() || !params->is_array() || params->size() != qt::kParamCount) {
    Fail("params is not the list of every parameter");
  }
  for (int i = 0; i < qt::kParamCount; ++i) {
    const Json& entry = (*params)[static_cast<std::size_t>(i)];
    const qt::IParam& param = effect.ParamAt(i);
    if (!entry.is_object() || entry.value("name", std::string()) != qt::ParamName(param)) Fail("wrong name");
    const auto value = entry.find("value");
    if (value == entry.end() || !value->is_number_float()) Fail("value is not a number");
    const double number = value->get<double>();
    if (!(number >= param.Minimum() && number <= param.Maximum())) Fail("value outside its range");
    if (number != qt::ParamValue(param)) Fail("value differs from the parameter's");
  }
  if (effect.ReadStateChunk(chunk, 0) != chunk.Size()) Fail("written state not read back whole");
}

}  // namespace qt::fuzz
