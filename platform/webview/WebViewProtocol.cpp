/*
 * Encodes commands and events as single JSON lines and decodes them back, with one name table per
 * direction that both sides read. Encoding builds a nlohmann::json object holding "op" plus the
 * members that op carries, then dumps it as one line. Decoding runs the line through
 * FlatObjectReader, a SAX handler that accepts only one flat object. It then looks up "op" and
 * checks each required member's type and range before filling the struct. Any failed step yields
 * nullopt rather than a partly filled value.
 */
#include "platform/webview/WebViewProtocol.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

namespace qt {
namespace {

using Json = nlohmann::json;

// Encoding (NameOf) and decoding (OpNamed) both read this table, so an op's wire name lives in one
// place; the names are the "op" values the protocol header lists.
constexpr std::array<std::pair<WebViewCommand::Op, std::string_view>, 5> kCommandOps{{
    {WebViewCommand::Op::kOpen, "open"},
    {WebViewCommand::Op::kAddDocumentScript, "addDocumentScript"},
    {WebViewCommand::Op::kLoadPage, "loadPage"},
    {WebViewCommand::Op::kEvaluate, "evaluate"},
    {WebViewCommand::Op::kResize, "resize"},
}};

constexpr std::array<std::pair<WebViewEvent::Op, std::string_view>, 2> kEventOps{{
    {WebViewEvent::Op::kNavigationCompleted, "navigationCompleted"},
    {WebViewEvent::Op::kWebMessage, "webMessage"},
}};

// Linear scan over a few pairs; an op missing from the table yields an empty name, which OpNamed
// never matches because no entry is empty.
template <class Op, std::size_t N>
std::string_view NameOf(const std::array<std::pair<Op, std::string_view>, N>& ops, Op op) {
  for (const auto& [value, name] : ops) {
    if (value == op) return name;
  }
  return {};
}

template <class Op, std::size_t N>
std::optional<Op> OpNamed(const std::array<std::pair<Op, std::string_view>, N>& ops, std::string_view name) {
  for (const auto& [value, opName] : ops) {
    if (opName == name) return value;
  }
  return std::nullopt;
}

std::string Line(const Json& object) {
  // Indent -1 gives the compact one-line form, and ensure_ascii false keeps non-ASCII text as
  // UTF-8; since strings escape their newlines, the one pushed next is the line's only line break.
  std::string line = object.dump(-1, ' ', false, Json::error_handler_t::replace);
  line.push_back('\n');
  return line;
}

// Reads one JSON object whose members are all scalars. Nesting is refused at its first bracket,
// so a hostile line costs no more memory than its own length.
class FlatObjectReader final : public nlohmann::json_sax<Json> {
 public:
  std::optional<Json> Read(std::string_view line) {
    // sax_parse fails as soon as any handler below returns false, so nesting, arrays, binary
    // values and a bare top-level scalar such as 42 all end here as nothing.
    if (!Json::sax_parse(line.begin(), line.end(), this) || mDepth != 0 || !mObject.is_object()) {
      return std::nullopt;
    }
    return std::move(mObject);
  }

  bool null() override { return Member(nullptr); }
  bool boolean(bool value) override { return Member(value); }
  bool number_integer(number_integer_t value) override { return Member(value); }
  bool number_unsigned(number_unsigned_t value) override { return Member(value); }
  bool number_float(number_float_t value, const string_t&) override { return Member(value); }
  bool string(string_t& value) override { return Member(std::move(value)); }
  bool binary(binary_t&) override { return false; }
  // A second "{" while inside the object is refused: {"op":"x","a":{}} fails at the inner brace.
  bool start_object(std::size_t) override {
    if (mDepth != 0) return false;
    mDepth = 1;
    mObject = Json::object();
    return true;
  }
  bool key(string_t& name) override {
    mKey = std::move(name);
    return true;
  }
  bool end_object() override {
    mDepth = 0;
    return true;
  }
  // Arrays are refused at any depth, the top level included.
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool Member(Json value) {
    // Depth 0 means a value outside any object, i.e. a top-level scalar.
    if (mDepth != 1) return false;
    // A repeated key overwrites the earlier one: {"op":"evaluate","op":"resize"} keeps "resize".
    mObject[mKey] = std::move(value);
    return true;
  }

  Json mObject;
  std::string mKey;
  int mDepth = 0;
};

const Json* MemberOf(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> StringMember(const Json& object, const char* name) {
  const Json* member = MemberOf(object, name);
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

std::optional<int> SideMember(const Json& object, const char* name) {
  const Json* member = MemberOf(object, name);
  // nlohmann stores non-negative integer literals as unsigned, so -1, 1.5 and "800" are refused
  // here, and 70000 fails the bound below; only 0 to kMaxWebViewSide passes.
  if (member == nullptr || !member->is_number_unsigned()) return std::nullopt;
  const auto side = member->get<std::uint64_t>();
  if (side > static_cast<std::uint64_t>(kMaxWebViewSide)) return std::nullopt;
  return static_cast<int>(side);
}

}  // namespace

std::string EncodeCommand(const WebViewCommand& command) {
  // Brace-initializing from a key and a value makes an object whose first member is "op"; each
  // case then adds only the members that op's decoder requires.
  Json object{{"op", NameOf(kCommandOps, command.op)}};
  switch (command.op) {
    case WebViewCommand::Op::kOpen:
      object["parent"] = command.parentWindow;
      object["width"] = command.width;
      object["height"] = command.height;
      break;
    case WebViewCommand::Op::kResize:
      object["width"] = command.width;
      object["height"] = command.height;
      break;
    case WebViewCommand::Op::kLoadPage:
      object["html"] = command.text;
      break;
    case WebViewCommand::Op::kAddDocumentScript:
    case WebViewCommand::Op::kEvaluate:
      object["script"] = command.text;
      break;
  }
  return Line(object);
}

std::string EncodeEvent(const WebViewEvent& event) {
  Json object{{"op", NameOf(kEventOps, event.op)}};
  switch (event.op) {
    case WebViewEvent::Op::kNavigationCompleted:
      object["success"] = event.success;
      break;
    case WebViewEvent::Op::kWebMessage:
      object["json"] = event.json;
      break;
  }
  return Line(object);
}

std::optional<WebViewCommand> DecodeCommand(std::string_view line) {
  const std::optional<Json> object = FlatObjectReader().Read(line);
  if (!object) return std::nullopt;
  const std::optional<std::string> name = StringMember(*object, "op");
  // A missing or non-string "op" and an unknown name both end here.
  const std::optional<WebViewCommand::Op> op = name ? OpNamed(kCommandOps, *name) : std::nullopt;
  if (!op) return std::nullopt;
  WebViewCommand command{.op = *op};
  switch (*op) {
    case WebViewCommand::Op::kOpen: {
      // Only open carries a parent window, which must be an unsigned integer. It then falls
      // through to Resize's size checks, so {"op":"open","parent":0,"width":800,"height":600}
      // yields parentWindow 0 and 800 by 600.
      const Json* parent = MemberOf(*object, "parent");
      if (parent == nullptr || !parent->is_number_unsigned()) return std::nullopt;
      command.parentWindow = parent->get<std::uint64_t>();
      [[fallthrough]];
    }
    case WebViewCommand::Op::kResize: {
      const std::optional<int> width = SideMember(*object, "width");
      const std::optional<int> height = SideMember(*object, "height");
      if (!width || !height) return std::nullopt;
      command.width = *width;
      command.height = *height;
      return command;
    }
    case WebViewCommand::Op::kLoadPage:
    case WebViewCommand::Op::kAddDocumentScript:
    case WebViewCommand::Op::kEvaluate: {
      // LoadPage reads its text from "html" and both script ops from "script"; a present but
      // non-string member is refused like a missing one.
      std::optional<std::string> text =
          StringMember(*object, *op == WebViewCommand::Op::kLoadPage ? "html" : "script");
      if (!text) return std::nullopt;
      command.text = std::move(*text);
      return command;
    }
  }
  // Every case above returns, so only an Op value the switch does not list reaches here.
  return std::nullopt;
}

std::optional<WebViewEvent> DecodeEvent(std::string_view line) {
  const std::optional<Json> object = FlatObjectReader().Read(line);
  if (!object) return std::nullopt;
  const std::optional<std::string> name = StringMember(*object, "op");
  const std::optional<WebViewEvent::Op> op = name ? OpNamed(kEventOps, *name) : std::nullopt;
  if (!op) return std::nullopt;
  switch (*op) {
    case WebViewEvent::Op::kNavigationCompleted: {
      const Json* success = MemberOf(*object, "success");
      // Only a JSON boolean counts: "success":1 is refused.
      if (success == nullptr || !success->is_boolean()) return std::nullopt;
      return WebViewEvent{.op = *op, .success = success->get<bool>()};
    }
    case WebViewEvent::Op::kWebMessage: {
      std::optional<std::string> json = StringMember(*object, "json");
      if (!json) return std::nullopt;
      return WebViewEvent{.op = *op, .json = std::move(*json)};
    }
  }
  return std::nullopt;
}

}  // namespace qt
