#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>
#include <string>

#include "effect/QuorvaTrelix.h"
#include "effect/VersionProfile.h"

namespace qt {

namespace {

using Json = nlohmann::json;

constexpr int kLengthFieldSize = 4;

int SaturateToInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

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

void QuorvaTrelix::RestoreStateText(const std::string& text) {
  Json document = Json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  // Non-const access on purpose: a missing key is added as null and a null document becomes an
  // object, so "{}", "null" and absent "params" all restore nothing without an error.
  Json& params = document["params"];
  for (std::size_t c = 0; c < params.size(); ++c) {
    Json& entry = params[c];
    const std::string name = entry["name"].get<std::string>();
    for (int i = 0; i < kParamCount; ++i) {
      if (name == ParamName(ParamAt(i))) StoreParamValue(ParamAt(i), entry["value"].get<double>());
    }
  }
  AnnounceAllParams(kSourceRestore);
}

int QuorvaTrelix::ReadStateChunk(const StateChunk& chunk, int startPos) {
  long long result = -1;
  std::string text;
  std::int32_t length = 0;
  if (startPos >= 0 && chunk.ReadInt32(startPos, length)) {
    const long long textStart = static_cast<long long>(startPos) + kLengthFieldSize;
    result = textStart + length;
    if (length >= 1 && chunk.Holds(textStart, length)) {
      const char* first = reinterpret_cast<const char*>(chunk.Data()) + textStart;
      text.assign(first, std::find(first, first + length, '\0'));
    }
  }
  try {
    RestoreStateText(text);
  } catch (const Json::exception&) {
    // Not the JSON state: the chunk may hold the plain form, one double per parameter.
    ReadParamValuesFromChunk(chunk, startPos);
  }
  return SaturateToInt(result);
}

}  // namespace qt
