/*
 * Connects a web-view editor page to the plug-in. OpenEditor makes the view through a caller's
 * factory and installs document scripts. Values and messages for the page become script calls
 * built by FormatScript, and JSON messages from the page go to overridable hooks whose defaults do
 * nothing. Scripts sent off the editor thread are queued under a mutex. On the editor thread,
 * EvaluateJavaScript runs the queued scripts before its own.
 */
#include "platform/framework/WebViewEditorDelegate.h"

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/framework/Base64.h"
#include "platform/framework/ScriptFormat.h"

namespace qt {

namespace {

using Json = nlohmann::json;

// A member that is a JSON number, cut toward zero to an int; nothing for a missing member, any
// other type, or a number beyond int.
std::optional<int> IntMember(const Json& message, const char* key) {
  const auto member = message.find(key);
  if (member == message.end()) return std::nullopt;
  if (member->is_number_integer()) {
    const auto value = member->get<std::int64_t>();
    // A 64-bit integer outside int, such as 3000000000, gives nothing rather than wrapping.
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
  }
  if (member->is_number_unsigned()) {
    const auto value = member->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(value);
  }
  if (member->is_number_float()) {
    // Example: 2.9 becomes 2 and -2.9 becomes -2. The negated comparison also refuses NaN.
    const double value = std::trunc(member->get<double>());
    if (!(value >= INT_MIN && value <= INT_MAX)) return std::nullopt;
    return static_cast<int>(value);
  }
  return std::nullopt;
}

std::optional<double> NumberMember(const Json& message, const char* key) {
  const auto member = message.find(key);
  if (member == message.end() || !member->is_number()) return std::nullopt;
  return member->get<double>();
}

}  // namespace

void WebViewEditorDelegate::SetEditorInitFunction(std::function<void()> function) {
  mEditorInitFunction = std::move(function);
}

void WebViewEditorDelegate::RunEditorInitFunction() {
  if (mEditorInitFunction) mEditorInitFunction();
}

void WebViewEditorDelegate::OpenEditor(const MakeWebView& make) {
  CloseEditor();
  // The thread that opens the editor becomes the one OnEditorThread compares against.
  mEditorThread.store(std::this_thread::get_id());
  {
    // What other threads queued for an earlier page is not for this one.
    std::lock_guard lock(mQueueMutex);
    mQueuedScripts.clear();
  }
  // A null factory, or one that returns null, leaves the editor closed, so OnEditorOpened and the
  // init function do not run.
  mWebView = make ? make(*this) : nullptr;
  if (!mWebView) return;
  OnEditorOpened();
  mOpen.store(true);
  mWebView->AddDocumentScript(kPostMessageScript);
  mWebView->AddDocumentScript(kNoContextMenuScript);
  RunEditorInitFunction();
}

void WebViewEditorDelegate::CloseEditor() {
  // The flag is cleared first, so callbacks that arrive while the view is torn down find the
  // editor closed.
  mOpen.store(false);
  if (!mWebView) return;
  mWebView.reset();
  OnEditorClosed();
}

bool WebViewEditorDelegate::OnEditorThread() const { return mEditorThread.load() == std::this_thread::get_id(); }

void WebViewEditorDelegate::LoadPageFromString(const char* text) {
  if (mWebView && text != nullptr) mWebView->LoadPageFromString(text);
}

void WebViewEditorDelegate::SetEditorViewSize(int width, int height) {
  if (mWebView) mWebView->SetSize(width, height);
}

void WebViewEditorDelegate::EvaluateJavaScript(std::string_view script) {
  // Scripts of MaxScriptLength characters or more are dropped. While the editor is not open,
  // nothing is run or queued.
  if (!IsEditorOpen() || script.size() >= MaxScriptLength) return;
  if (!OnEditorThread()) {
    std::lock_guard lock(mQueueMutex);
    // Queued as an owned copy, because the caller's text may be gone before the editor thread runs
    // it.
    mQueuedScripts.emplace_back(script);
    return;
  }
  RunQueuedScripts();
  if (mWebView) mWebView->EvaluateJavaScript(script);
}

void WebViewEditorDelegate::RunQueuedScripts() {
  std::vector<std::string> scripts;
  {
    std::lock_guard lock(mQueueMutex);
    // Swapping under the lock and evaluating outside it keeps the lock short, and other threads
    // can queue meanwhile.
    scripts.swap(mQueuedScripts);
  }
  if (!mWebView) return;
  for (const std::string& script : scripts) mWebView->EvaluateJavaScript(script);
}

void WebViewEditorDelegate::SendControlValueToEditor(int ctrlTag, double value) {
  if (!IsEditorOpen()) return;
  std::string script;
  // Example: tag 3 and value 0.5 give "SCVFD(3, 0.500000)" under every locale.
  if (FormatScript(script, "SCVFD(%i, %f)", {ctrlTag, value})) EvaluateJavaScript(script);
}

void WebViewEditorDelegate::SendControlMsgToEditor(int ctrlTag, int msgTag, int dataSize, const void* data) {
  if (!IsEditorOpen()) return;
  const auto count = static_cast<std::size_t>(std::max(dataSize, 0));
  const std::string text = Base64Encode(static_cast<const std::uint8_t*>(data), count);
  std::string script;
  if (FormatScript(script, "SCMFD(%i, %i, %i, \"%s\")",
                   {ctrlTag, msgTag, static_cast<long long>(Base64ScriptSize(count)), std::string_view(text)})) {
    EvaluateJavaScript(script);
  }
}

void WebViewEditorDelegate::SendMessageToEditor(int msgTag, int dataSize, const void* data) {
  if (!IsEditorOpen()) return;
  const auto count = static_cast<std::size_t>(std::max(dataSize, 0));
  const std::string text = Base64Encode(static_cast<const std::uint8_t*>(data), count);
  std::string script;
  // The size goes out as %lu, so the cast to unsigned long is needed for FormatScript's type
  // match.
  if (FormatScript(script, "SAMFD(%i, %lu, \"%s\")",
                   {msgTag, static_cast<unsigned long>(Base64ScriptSize(count)), std::string_view(text)})) {
    EvaluateJavaScript(script);
  }
}

void WebViewEditorDelegate::ReceivePageMessage(std::string_view json) {
  Json message;
  try {
    // Comments are refused and parse errors are caught, so malformed page text is ignored without
    // throwing.
    message = Json::parse(json, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  } catch (const Json::exception&) {
    return;
  }
  // Only an object with a string "msg" member is handled; unknown kinds fall through.
  if (!message.is_object()) return;
  const auto kind = message.find("msg");
  if (kind == message.end() || !kind->is_string()) return;
  const std::string& msg = kind->get_ref<const std::string&>();

  if (msg == "SPVFUI") {
    const auto value = NumberMember(message, "value");
    const auto paramIdx = IntMember(message, "paramIdx");
    if (value && paramIdx) SendParameterValueFromUI(*paramIdx, *value);
  } else if (msg == "BPCFUI" || msg == "EPCFUI") {
    const auto paramIdx = IntMember(message, "paramIdx");
    if (!paramIdx) return;
    if (msg == "BPCFUI") {
      BeginInformHostOfParamChangeFromUI(*paramIdx);
    } else {
      EndInformHostOfParamChangeFromUI(*paramIdx);
    }
  } else if (msg == "SAMFUI") {
    const auto data = message.find("data");
    if (data == message.end() || !data->is_string()) return;
    const auto ctrlTag = IntMember(message, "ctrlTag");
    const auto msgTag = IntMember(message, "msgTag");
    const std::string& text = data->get_ref<const std::string&>();
    const std::size_t dataSize = Base64BlockSize(text.size());
    // A missing tag or a decoded size beyond int drops the message before anything is allocated.
    if (!ctrlTag || !msgTag || dataSize > static_cast<std::size_t>(INT_MAX)) return;
    // The block is zero-filled, so any byte the decoder does not write reads as 0.
    std::vector<std::uint8_t> block(dataSize, 0);
    Base64Decode(text, block.data(), block.size());
    // An empty payload is passed as a null pointer with size 0, and the hook's result is ignored.
    HandleEditorMessage(*msgTag, *ctrlTag, static_cast<int>(dataSize), block.empty() ? nullptr : block.data());
  } else if (msg == "SMMFUI") {
    const auto status = IntMember(message, "statusByte");
    const auto data1 = IntMember(message, "dataByte1");
    const auto data2 = IntMember(message, "dataByte2");
    // Only the low 8 bits of each value are kept: 0x190 becomes 0x90, and -1 becomes 0xFF.
    if (status && data1 && data2) SendMidiMsgFromUI(*status & 0xFF, *data1 & 0xFF, *data2 & 0xFF);
  }
}

void WebViewEditorDelegate::OnEditorPageLoaded() {}
void WebViewEditorDelegate::SendEditorStartupState() {}
bool WebViewEditorDelegate::HandleEditorMessage(int, int, int, const void*) { return true; }
void WebViewEditorDelegate::SendParameterValueFromUI(int, double) {}
void WebViewEditorDelegate::BeginInformHostOfParamChangeFromUI(int) {}
void WebViewEditorDelegate::EndInformHostOfParamChangeFromUI(int) {}
void WebViewEditorDelegate::SendMidiMsgFromUI(int, int, int) {}
void WebViewEditorDelegate::OnEditorOpened() {}
void WebViewEditorDelegate::OnEditorClosed() {}

void WebViewEditorDelegate::OnNavigationCompleted(bool success) {
  // A failed navigation, or one that ends after the editor closed, does not count as a loaded
  // page.
  if (success && IsEditorOpen()) OnEditorPageLoaded();
}

void WebViewEditorDelegate::OnWebMessage(std::string_view json) {
  if (IsEditorOpen()) ReceivePageMessage(json);
}

// The page's process is gone: the editor is closed as far as the plug-in is concerned.
void WebViewEditorDelegate::OnWebViewClosed() {
  // The view object is kept. Only the open state and OnEditorClosed change here.
  mOpen.store(false);
  OnEditorClosed();
}

}  // namespace qt
