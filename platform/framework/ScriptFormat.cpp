/*
 * Formats page scripts in the manner of printf from a typed argument list. Each % conversion is
 * matched to the next argument by its variant type.
 */
#include "platform/framework/ScriptFormat.h"

#include <string>

#include "platform/framework/NumberText.h"

namespace qt {

namespace {

// Appends one argument for the conversion that the text starts with; the conversion's length, or 0.
std::size_t AppendArg(std::string& target, std::string_view conversion, const ScriptArg& arg) {
  // "lu" is tested before the one-letter forms, and the variant type must match exactly: a long
  // long given for "%lu" fails.
  if (conversion.starts_with("lu") && std::holds_alternative<unsigned long>(arg)) {
    target += std::to_string(std::get<unsigned long>(arg));
    return 2;
  }
  if (conversion.starts_with('i') && std::holds_alternative<long long>(arg)) {
    target += std::to_string(std::get<long long>(arg));
    return 1;
  }
  if (conversion.starts_with('f') && std::holds_alternative<double>(arg)) {
    target += FixedText(std::get<double>(arg), 6);
    return 1;
  }
  if (conversion.starts_with('s') && std::holds_alternative<std::string_view>(arg)) {
    target += std::get<std::string_view>(arg);
    return 1;
  }
  return 0;
}

}  // namespace

bool FormatScript(std::string& target, std::string_view format, std::initializer_list<ScriptArg> args) {
  target.clear();
  const ScriptArg* next = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      target += format[i];
      continue;
    }
    // The returned length skips the conversion letters. A % with no argument left, an unknown
    // letter, "%%" or a type mismatch gives 0 and empties the target.
    const std::size_t length = next == args.end() ? 0 : AppendArg(target, format.substr(i + 1), *next++);
    if (length == 0) {
      target.clear();
      return false;
    }
    i += length;
  }
  // Leftover arguments fail too, and the length limit is checked once, after formatting.
  if (next != args.end() || target.size() >= MaxScriptLength) {
    target.clear();
    return false;
  }
  return true;
}

}  // namespace qt
