// libFuzzer target for the state reader. The first four input bytes choose the start position (a
// few negative ones included), the rest is the chunk. Whatever ReadStateChunk made of it, the state
// the instance writes next must be a complete state text holding every parameter inside its range,
// and reading that text back must consume it whole.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "effect/CreatePluginInstance.h"
#include "effect/QuorvaTrelix.h"
#include "effect/VersionProfile.h"
#include "platform/framework/EditorLoop.h"

namespace {

using Json = nlohmann::json;

constexpr std::size_t kStartFieldSize = 4;
constexpr std::uint32_t kStartPositions = 24;
constexpr int kLowestStart = -8;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "state reader fuzzer: %s\n", what);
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

// The written state must be a length field, then that many bytes of JSON naming every parameter in
// order with its current value.
void CheckWrittenState(qt::QuorvaTrelix& effect) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Instance instance;

  int startPos = 0;
  if (size >= kStartFieldSize) {
    std::uint32_t raw = 0;
    std::memcpy(&raw, data, kStartFieldSize);
    startPos = static_cast<int>(raw % kStartPositions) + kLowestStart;
    data += kStartFieldSize;
    size -= kStartFieldSize;
  }
  qt::StateChunk chunk;
  chunk.Append(data, static_cast<int>(size));

  instance.effect->ReadStateChunk(chunk, startPos);
  CheckWrittenState(*instance.effect);
  instance.effect->ClearRecords();  // the in-process host keeps every notice; keep memory flat
  return 0;
}
