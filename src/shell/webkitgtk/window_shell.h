#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/assets.h"
#include "shell/bridge.h"
#include "shell/builder.h"
#include "shell/message_pieces.h"
#include "shell/script_queue.h"

namespace wendrilo::shell::webkitgtk {

// The scheme and host the embedded front end is served under.
inline constexpr const char* kScheme = "wendrilo";
inline constexpr const char* kOrigin = "wendrilo://localhost";

struct Options {
  // Lets a WebDriver session drive the main window; off unless asked for.
  bool automation = false;
};

// The application's one window: GTK 3 with a WebKit web view showing the
// embedded front end, its command bridge and the plugins' page scripts.
class WindowShell {
 public:
  // Creates the main window and its web view; an error when there is no display.
  static std::expected<std::unique_ptr<WindowShell>, std::string> build(App app, const AssetTable& assets,
                                                                        Options options);

  // Shows the window, runs the setup hook once the loop is ready, then loads the
  // page. The process ends when the window closes.
  [[noreturn]] void run();

 private:
  WindowShell(App app, const AssetTable& assets, Options options);
  void create(WebKitWebContext* context);

  static void on_asset_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);

  // Reads a whole message of the page and routes its calls.
  void receive(std::string_view text);
  // Hands one call of the page to the application, with its answer channel.
  void route(BridgeCall call, BatchPlace place);
  // Runs the script in that page, unless it has gone; callable from any thread.
  void deliver(std::uint64_t page, std::string_view script);
  // The same for a script that `write` appends to the text it is given.
  template <class Write>
  void deliver_written(std::uint64_t page, Write&& write);
  void flush_deliveries();

  App app_;
  const AssetTable& assets_;
  Options options_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  // Counts committed loads; an answer for an earlier page is dropped.
  std::uint64_t page_ = 0;
  // Answers and channel messages for the page, in the order they were sent.
  ScriptQueue deliveries_;
  // The pieces of a long message of the page, until its last.
  MessagePieces pieces_;
};

}  // namespace wendrilo::shell::webkitgtk
