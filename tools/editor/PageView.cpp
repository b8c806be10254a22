#include "tools/editor/PageView.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace qt {
namespace {

constexpr char kMessageHandler[] = "qtEditor";

// Runs first in every document: what the page posts reaches the handler as JSON text, so the
// message keeps the page's own serialisation.
std::string PostMessageShim() {
  return std::string("(() => {\n  const handler = window.webkit.messageHandlers.") + kMessageHandler + R"(;
  window.chrome = window.chrome || {};
  window.chrome.webview = {postMessage(message) { handler.postMessage(JSON.stringify(message)); }};
})();)";
}

WebKitUserScript* DocumentStartScript(const char* source) {
  return webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
}

void AddScript(WebKitUserContentManager* scripts, const char* source) {
  WebKitUserScript* script = DocumentStartScript(source);
  webkit_user_content_manager_add_script(scripts, script);
  webkit_user_script_unref(script);
}

// Software rendering: with GL through Mesa's software rasteriser the page's process costs several
// times the CPU for the same picture.
WebKitSettings* EditorSettings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, TRUE);
  return settings;
}

gboolean SuppressContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

}  // namespace

PageView::PageView(Callbacks callbacks) : mCallbacks(std::move(callbacks)), mScripts(webkit_user_content_manager_new()) {
  AddScript(mScripts, PostMessageShim().c_str());
  // The signal must be connected before the handler is registered.
  g_signal_connect(mScripts, (std::string("script-message-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(&PageView::OnPosted), this);
  webkit_user_content_manager_register_script_message_handler(mScripts, kMessageHandler);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSettings* settings = EditorSettings();
  mView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                       "user-content-manager", mScripts, nullptr));
  g_object_ref_sink(mView);
  g_object_unref(settings);
  g_object_unref(context);

  g_signal_connect(mView, "context-menu", G_CALLBACK(&SuppressContextMenu), nullptr);
  g_signal_connect(mView, "load-changed", G_CALLBACK(&PageView::OnLoadChanged), this);
  g_signal_connect(mView, "load-failed", G_CALLBACK(&PageView::OnLoadFailed), this);
  g_signal_connect(mView, "web-process-terminated", G_CALLBACK(&PageView::OnProcessTerminated), this);
}

PageView::~PageView() {
  g_signal_handlers_disconnect_by_data(mView, this);
  g_signal_handlers_disconnect_by_data(mScripts, this);
  g_object_unref(mView);
  g_object_unref(mScripts);
}

void PageView::AddDocumentScript(const std::string& script) { AddScript(mScripts, script.c_str()); }

void PageView::Load(const std::string& html) {
  mLoading = true;
  mLoadFailed = false;
  webkit_web_view_load_html(mView, html.c_str(), "about:blank");
}

void PageView::Evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(mView, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void PageView::OnPosted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // What JSON.stringify could not turn into text (undefined, a function) is not a message.
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  const std::string_view json(text);
  if (nlohmann::json::accept(json)) static_cast<PageView*>(self)->mCallbacks.posted(json);
  g_free(text);
}

// Only the loads asked for are reported: a navigation that the page starts itself is not one.
void PageView::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* page = static_cast<PageView*>(self);
  if (event != WEBKIT_LOAD_FINISHED || !page->mLoading) return;
  page->mLoading = false;
  page->mCallbacks.loadFinished(!page->mLoadFailed);
}

// A failed load still ends with WEBKIT_LOAD_FINISHED. Returning TRUE keeps WebKit's error page out.
gboolean PageView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self) {
  static_cast<PageView*>(self)->mLoadFailed = true;
  return TRUE;
}

void PageView::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  static_cast<PageView*>(self)->mCallbacks.gone();
}

}  // namespace qt
