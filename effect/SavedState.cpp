#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "effect/QuorvaTrelix.h"
#include "effect/VersionProfile.h"

namespace qt {

namespace {

using Json = nlohmann::json;

constexpr int kLengthFieldSize = 4;

}  // namespace

bool QuorvaTrelix::WriteStateChunk(StateChunk& chunk) {
  Json params = Json::array();
  for (int i = 0; i < kParamCount; ++i) {
    const IParam& param = ParamAt(i);
    params.push_back(Json{{"name", ParamName(param)}, {"value", ParamValue(param)}});
  }
  const Json document{{"params", std::move(params)}, {"version", kVersionProfile.versionText}};
  const std::string text = document.dump();
  chunk.AppendInt32(static_cast<std::int32_t>(text.size()));
  chunk.Append(text.data(), static_cast<int>(text.size()));
  return chunk.Size() > 0;
}

std::vector<std::optional<double>> QuorvaTrelix::ValuesInStateText(const std::string& text) const {
  Json document = Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  // Non-const access on purpose: a missing key is added as null and a null document becomes an
  // object, so "{}", "null" and absent "params" all give no value without an error.
  Json& params = document["params"];
  std::vector<std::optional<double>> values(kParamCount);
  for (std::size_t c = 0; c < params.size(); ++c) {
    Json& entry = params[c];
    const std::string name = entry["name"].get<std::string>();
    for (int i = 0; i < kParamCount; ++i) {
      if (name == ParamName(ParamAt(i))) values[static_cast<std::size_t>(i)] = entry["value"].get<double>();
    }
  }
  return values;
}

std::optional<StateValues> QuorvaTrelix::ParseStateChunk(const StateChunk& chunk, int startPos) const {
  std::int32_t length = 0;
  if (startPos >= 0 && chunk.ReadInt32(startPos, length)) {
    const long long textStart = static_cast<long long>(startPos) + kLengthFieldSize;
    if (length >= 1 && chunk.Holds(textStart, length)) {
      const char* first = reinterpret_cast<const char*>(chunk.Data()) + textStart;
      try {
        return StateValues{static_cast<int>(textStart + length),
                           ValuesInStateText(std::string(first, std::find(first, first + length, '\0')))};
      } catch (const Json::exception&) {
        // Not the JSON state, whole and of the right types: maybe the plain form.
      }
    }
  }
  return ReadParamValuesFromChunk(chunk, startPos);
}

}  // namespace qt
