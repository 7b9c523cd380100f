/*
 * Dispatches each hub request. The five literal sync, status and pair paths go to their handlers
 * after a method check; any other "/api/" path is proxied to the cloud; everything else is served
 * from the web bundle. routable screens request targets before they are dispatched.
 */
#include "lan/hub/router.h"

#include "lan/client/plain_path.h"
#include "lan/hub/handle_pair.h"
#include "lan/hub/static_files.h"
#include "lan/hub/status.h"
#include "lan/hub/sync_handlers.h"

namespace wendrilo::lan::hub {

namespace {

namespace asio = boost::asio;

enum class Route { push, pull, snapshot, status, pair };

struct Literal {
  std::string_view path;
  bool get;  // GET and HEAD; else POST
  Route route;
};

constexpr Literal kLiterals[] = {
    {"/api/sync/push", false, Route::push},     {"/api/sync/pull", true, Route::pull},
    {"/api/sync/snapshot", true, Route::snapshot}, {"/api/lan/status", true, Route::status},
    {"/api/lan/pair", false, Route::pair},
};

// Something must follow "/api/", so a GET of "/api/" itself falls through to static serving.
bool under_api(std::string_view path) { return path.size() > 5 && path.starts_with("/api/"); }

bool is_get(std::string_view method) { return method == "GET" || method == "HEAD"; }

HubAnswer not_allowed(std::string_view allow) {
  return HubAnswer{405, {{"Allow", std::string(allow)}, {"content-type", "text/plain; charset=utf-8"}},
                   "Method Not Allowed"};
}

}  // namespace

asio::awaitable<HubAnswer> route(HubState& state, const HubRequest& request) {
  const std::string_view path = request.path();
  for (const auto& literal : kLiterals) {
    if (path != literal.path) continue;
    // Literal paths must match exactly; a wrong method answers 405 and never falls through to the
    // cloud proxy.
    if (literal.get ? !is_get(request.method) : request.method != "POST") {
      co_return not_allowed(literal.get ? "GET, HEAD" : "POST");
    }
    switch (literal.route) {
      case Route::push: co_return co_await sync_push(state, request);
      case Route::pull: co_return co_await sync_pull(state, request);
      case Route::snapshot: co_return co_await sync_snapshot(state, request);
      case Route::status: co_return handle_status(state, request);
      case Route::pair: co_return handle_pair(state, request.body);
    }
  }
  if (under_api(path)) co_return co_await cloud_proxy(state, request);
  // Outside "/api/", only GET and HEAD reach the bundle; for example, a POST to "/index.html" gets
  // a 405 with "Allow: GET, HEAD".
  if (!is_get(request.method)) co_return not_allowed("GET, HEAD");
  co_return serve_static(state.web_root, path);
}

bool routable(std::string_view target) {
  // The query is cut off first, so "/api/x?a#b" is judged only by "/api/x".
  const std::string_view path = target.substr(0, target.find('?'));
  // A "#" has no place in a target; a server behind could read what follows it either way.
  return path.starts_with('/') && (!under_api(path) || (path.find('#') == std::string_view::npos && client::is_plain_path(path)));
}

}  // namespace wendrilo::lan::hub
