/*
 * Hosts the application's one GTK window, with a WebKit view that loads the embedded front end
 * from a custom scheme and carries bridge messages between the page and the application. `build`
 * starts GTK, then `create` wires everything before any page exists: the scheme handler, the
 * message channel, the page scripts, the view's signals and the window. `run` shows the window,
 * runs the setup hook and loads the start page from an idle callback, and then blocks in the GTK
 * loop until the window is destroyed. A page message is joined from its pieces in `pieces_`, read
 * by `receive` and handed to the application by `route`. Answers are queued in `deliveries_` with
 * the load count `page_` that was current when the call arrived, and `flush_deliveries` runs them
 * on the main thread.
 */
#include "shell/webkitgtk/window_shell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "common/log.h"
#include "shell/asset_protocol.h"
#include "shell/bridge.h"
#include "shell/webkitgtk/drawing.h"
#include "shell/webkitgtk/gtk_desktop.h"
#include "shell/webkitgtk/main_thread.h"
#include "shell/webkitgtk/page_menu.h"

namespace wendrilo::shell::webkitgtk {

namespace {

// Adds one script to the top frame only, injected at document start so it runs before the page's
// own scripts.
void add_page_script(WebKitUserContentManager* manager, std::string_view source) {
  // Copied into a std::string because the WebKit call needs a NUL-terminated string and a
  // string_view need not end in one.
  std::string text(source);
  WebKitUserScript* script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  // The content manager holds its own reference, so this one is dropped right away.
  webkit_user_script_unref(script);
}

// The work area of the screen the window opens on (the primary monitor), if the
// display names one.
std::optional<GdkRectangle> screen_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // With no primary monitor named, the first monitor is used, if there is any.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // An empty work area gives nothing, so the caller keeps the configured size.
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return area;
}

// The configured size is a wish: a till's screen is often smaller (1366x768),
// and a window larger than its screen hides its own edges.
void apply_window_config(GtkWindow* window, const WindowConfig& config) {
  gtk_window_set_title(window, config.title.c_str());
  const auto area = screen_work_area();
  // A room of 0 means the screen is unknown and the wanted size stands. Example: 1920x1080 wanted
  // on a 1366x728 work area gives a default size of 1366x728.
  const auto fit = [](int wanted, int room) { return room > 0 ? std::min(wanted, room) : wanted; };
  const int room_width = area ? area->width : 0;
  const int room_height = area ? area->height : 0;
  gtk_window_set_default_size(window, fit(config.width, room_width), fit(config.height, room_height));
  // Minimum hints are set only when one of the minimums is configured; the one left unset becomes
  // 0, and both are also capped to the screen.
  if (config.min_width || config.min_height) {
    GdkGeometry hints{};
    hints.min_width = fit(config.min_width.value_or(0), room_width);
    hints.min_height = fit(config.min_height.value_or(0), room_height);
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (config.maximized) gtk_window_maximize(window);
}

// A frame given its document inline (a receipt to print or to show) is the till's own page too.
bool is_own_page(const char* uri) {
  // A null URI counts as empty text, so it is not the till's page.
  std::string_view text = uri ? uri : "";
  // The origin must be followed by "/" or match exactly, so a host that only begins with the same
  // text does not pass.
  return text.starts_with(std::string(kOrigin) + "/") || text == kOrigin || text == "about:blank" ||
         text == "about:srcdoc";
}

}  // namespace

WindowShell::WindowShell(App app, const AssetTable& assets, Options options)
    : app_(std::move(app)), assets_(assets), options_(options) {}

// Uses `new` because the constructor is private, which `std::make_unique` cannot call.
std::expected<std::unique_ptr<WindowShell>, std::string> WindowShell::build(App app, const AssetTable& assets,
                                                                            Options options) {
  // Runs before `gtk_init_check` so that its choice is in place when GTK starts.
  choose_drawing();
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the display"));
  std::unique_ptr<WindowShell> shell(new WindowShell(std::move(app), assets, options));
  shell->create(webkit_web_context_get_default());
  return shell;
}

void WindowShell::create(WebKitWebContext* context) {
  // Every request on the scheme goes to `on_asset_request` with this shell as its data. The shell
  // must outlive the web context, and `run` never returns.
  webkit_web_context_register_uri_scheme(context, kScheme, on_asset_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marking the scheme secure and CORS-enabled lets its pages use APIs and requests that WebKit
  // otherwise keeps for secure origins.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, std::string(kBridgeChannel).c_str());
  // The signal detail must match the handler name registered above, or no message arrives.
  g_signal_connect(content, ("script-message-received::" + std::string(kBridgeChannel)).c_str(),
                   G_CALLBACK(on_message), this);
  // The bridge script is added before the plugins' scripts.
  add_page_script(content, bridge_script());
  for (const auto& script : app_.handle.page_scripts()) add_page_script(content, script);

  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  // The view is created with the context that has the scheme and with the content manager that has
  // the scripts and channel.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                       "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  // The view now holds the content manager, so the local reference is released.
  g_object_unref(content);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(trim_page_menu), nullptr);
  // Under automation the driver answers the page's dialogs itself.
  if (!options_.automation) g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);

  const Config& config = app_.handle.config();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  apply_window_config(GTK_WINDOW(window_), config.window);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Closing the window ends `gtk_main`, which makes `run` exit the process.
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // The application gets its desktop services tied to this window, before `run` can call the setup
  // hook.
  app_.handle.attach_desktop(std::make_shared<GtkDesktop>(GTK_WINDOW(window_), config.product_name));
}

void WindowShell::run() {
  gtk_widget_show_all(window_);
  // The setup hook runs before the page exists, so no command can come first.
  g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<WindowShell*>(data);
        if (self->app_.setup) self->app_.setup(self->app_.handle);
        std::string url = std::string(kOrigin) + "/" + self->app_.handle.config().window.url;
        webkit_web_view_load_uri(self->view_, url.c_str());
        return G_SOURCE_REMOVE;
      },
      this);
  gtk_main();
  // Output is flushed by hand because `_Exit` skips destructors and exit handlers.
  std::fflush(nullptr);
  // Nothing is torn down in order: command tasks may still be running.
  std::_Exit(0);
}

// Serves one request on the embedded scheme from the asset table, with the status, type and
// security policy that `serve_asset` picks.
void WindowShell::on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<WindowShell*>(data);
  // The path arrives percent-encoded. A null result from unescaping is served as the empty path.
  char* path = g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr);
  AssetResponse served = serve_asset(self->assets_, self->app_.handle.config().security_policy, path ? path : "");
  g_free(path);

  // The body moves to the heap, and GBytes frees it through the lambda when its last reference
  // goes. This keeps the bytes alive for as long as the stream reads them after this function
  // returns.
  auto* body = new std::vector<std::uint8_t>(std::move(served.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             +[](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
  webkit_uri_scheme_response_set_content_type(response, served.content_type.c_str());
  webkit_uri_scheme_response_set_status(response, served.status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The type is set twice: through the response API and as an HTTP header in the header set that
  // replaces the response's headers.
  soup_message_headers_append(headers, "Content-Type", served.content_type.c_str());
  if (served.security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", served.security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  // Only this function's references are dropped; the finished request keeps what it still needs.
  g_bytes_unref(bytes);
}

void WindowShell::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<WindowShell*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Only string messages are read; the bridge posts its calls as text.
  if (!jsc_value_is_string(value)) return common::log_line("bridge: ignored a message that is not text");
  char* text = jsc_value_to_string(value);
  // `receive` is called only once `pieces_` holds a complete message, which may take several
  // posts.
  const auto outcome = self->pieces_.add(text, [self](std::string_view whole) { self->receive(whole); });
  g_free(text);
  if (outcome == MessagePieces::Outcome::dropped) {
    common::log_line("bridge: dropped a message longer than " + std::to_string(kMostJoined) + " bytes");
  } else if (outcome == MessagePieces::Outcome::stray) {
    common::log_line("bridge: ignored a piece of a message whose first piece never came");
  }
}

void WindowShell::receive(std::string_view text) {
  route_message(
      text, [this](BridgeCall call, BatchPlace place) { route(std::move(call), std::move(place)); },
      [this](const UnreadableCall& call) {
        // A call whose id could be read gets a rejection through the normal answer path, so its
        // promise in the page settles.
        if (call.id) return deliver(page_, settle_script(*call.id, false, unreadable_call_text(call)));
        // Not one of the page's calls: the bridge's own script always writes the
        // id first, so no promise waits for this message.
        common::log_line("bridge: ignored a message without a readable call: " + call.reason);
      });
}

void WindowShell::route(BridgeCall call, BatchPlace place) {
  // The page number is taken when the call arrives. Answers written after a reload carry the old
  // number.
  const std::uint64_t page = page_;
  const std::uint64_t id = call.id;
  Settle settle = noting_failure(
      [this, page, id](bool ok, common::ordered_json answer) { deliver(page, settle_script(id, ok, answer)); }, place);
  SettleWritten written = [this, page, id](std::string_view json) {
    // The answer text arrives already serialized and is appended into the queued script as it is.
    deliver_written(page, [&](std::string& out) { append_resolve_written_script(out, id, json); });
  };
  ChannelSink channels = [this, page](std::uint64_t channel, common::ordered_json message) {
    deliver(page, channel_script(channel, message));
  };
  app_.handle.route(Invoke{std::move(call.command), std::move(call.body), Responder(std::move(settle), std::move(written)),
                           std::move(call.headers), std::move(channels), std::move(place)});
}

// Answers and channel messages share one queue, so they reach the page in the
// order they were sent. Those that arrive before the main loop gets to them go
// to the page as one script: a phase of statements answers in one crossing.
template <class Write>
void WindowShell::deliver_written(std::uint64_t page, Write&& write) {
  // A flush is scheduled on the main thread only when the queue's `add` reports it. Other answers
  // join the queue and run in that same flush. Callers may be on any thread.
  if (deliveries_.add(page, std::forward<Write>(write))) on_main_thread([this] { flush_deliveries(); });
}

void WindowShell::deliver(std::uint64_t page, std::string_view script) {
  deliver_written(page, [script](std::string& out) { out += script; });
}

void WindowShell::flush_deliveries() {
  // Only the current page number is passed, so the queue can tell which entries belong to the page
  // now shown.
  deliveries_.take(page_, [this](std::string_view piece) {
    // Each piece is run with no callback, and its result is ignored.
    webkit_web_view_evaluate_javascript(view_, piece.data(), static_cast<gssize>(piece.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
}

void WindowShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Only a committed load counts, because then the previous document is gone and its pending
  // answers have no promise to reach.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<WindowShell*>(data);
  ++self->page_;
  // A message cut short by the new load can never be completed, so its pieces are dropped.
  self->pieces_.clear();
}

// The window shows the till and nothing else: a navigation of the main frame
// away from the embedded front end (a followed link, a dropped file) is refused.
gboolean WindowShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer) {
  // Other decisions, such as responses and new windows, go to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Returning FALSE lets the navigation go ahead; ignoring the decision and returning TRUE refuses
  // it.
  if (is_own_page(uri)) return FALSE;
  common::log_line(std::string("refused to leave the till for ") + (uri ? uri : "(none)"));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// alert and confirm stay synchronous for the page: the dialog runs before the
// script goes on.
gboolean WindowShell::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<WindowShell*>(data);
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  // Prompts and other dialogs get WebKit's default handling.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(self->window_), GTK_DIALOG_MODAL,
                                          confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                          confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                          webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), self->app_.handle.config().product_name.c_str());
  // `gtk_dialog_run` blocks in a nested loop, which is what keeps `alert` and `confirm` blocking
  // for the page.
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Only OK confirms; Cancel or closing the dialog counts as declined.
  if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  return TRUE;
}

void WindowShell::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  common::log_line("the page's process ended; reloading the till");
  // The reload commits a new load, which increments `page_`, so answers for calls made before the
  // crash are not run in the new page.
  webkit_web_view_reload(view);
}

void WindowShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* self = static_cast<WindowShell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->app_.handle.config().product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The driver is given the existing view instead of a new one, so the session drives the main
  // window.
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession*, gpointer shell) -> WebKitWebView* {
                     return static_cast<WindowShell*>(shell)->view_;
                   }),
                   self);
}

}  // namespace wendrilo::shell::webkitgtk
