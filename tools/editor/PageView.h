#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace qt {

// The page: a WebKit web view that runs added document scripts before a document's own scripts,
// gives the page window.chrome.webview.postMessage, whose messages arrive as their JSON text, and
// reports the end of every load it was asked for. Software rendering, no developer tools, no
// context menu, nothing kept on disk.
class PageView {
 public:
  struct Callbacks {
    std::function<void(bool success)> loadFinished;
    std::function<void(std::string_view json)> posted;
    // The page's process ended: nothing more can be shown or run.
    std::function<void()> gone;
  };

  explicit PageView(Callbacks callbacks);
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  GtkWidget* Widget() const { return GTK_WIDGET(mView); }
  bool IsLoading() const { return mLoading; }

  void AddDocumentScript(const std::string& script);
  // One loadFinished follows, unless the page's process ends first.
  void Load(const std::string& html);
  void Evaluate(const std::string& script);

 private:
  static void OnPosted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  Callbacks mCallbacks;
  WebKitUserContentManager* mScripts;
  WebKitWebView* mView;
  bool mLoading = false;
  bool mLoadFailed = false;
};

}  // namespace qt
