/*
 * Opens URLs that the configured scope allows, and shows the folder of a picked file, both through
 * the desktop's open_uri. Its page script turns qualifying link clicks into open_url calls.
 */
#include "shell/plugins/opener.h"

#include <algorithm>
#include <cctype>

#include "shell/app_handle.h"
#include "shell/plugins/arguments.h"

namespace wendrilo::shell::plugins {

namespace {

// A primary click without Meta or Alt, not prevented by the page, on a link
// meant for a new window (target "_blank", or Ctrl or Shift held) whose scheme
// the system should handle.
constexpr std::string_view kClickScript = R"js((() => {
  const external = /^(https?|mailto|tel):$/i;
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !link.hasAttribute("href")) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, location.href); } catch { return; }
    if (!external.test(url.protocol)) return;
    event.preventDefault();
    window.__WENDRILO_INTERNALS__.invoke("plugin:opener|open_url", { url: url.href })
      .catch((error) => console.error("[wendrilo] could not open link", error));
  });
})();)js";

std::string lower(std::string_view text) {
  std::string out(text);
  // Bytes go through unsigned char because tolower on a negative char is undefined.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

bool in_scope(std::string_view url, const std::vector<std::string>& scope) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string normalised = lower(url.substr(0, colon)) + std::string(url.substr(colon));
  return std::ranges::any_of(scope, [&](const std::string& pattern) {
    std::string_view prefix = pattern;
    if (prefix.ends_with('*')) prefix.remove_suffix(1);
    return normalised.starts_with(prefix);
  });
}

OpenerPlugin::OpenerPlugin(std::shared_ptr<const PickedPaths> picked) : picked_(std::move(picked)) {}

std::string_view OpenerPlugin::page_script() const { return kClickScript; }

bool OpenerPlugin::handle(const AppHandle& app, std::string_view command, Invoke& call) {
  if (command != "open_url" && command != "reveal_item_in_dir") return false;
  auto desktop = desktop_or_refuse(app, call, name(), command);
  if (!desktop) return true;
  std::string uri;
  if (command == "open_url") {
    auto url = text_member(arguments(call), "url");
    // A missing url is refused with the same out-of-scope message.
    if (!url || !in_scope(*url, app.config().opener_scope)) {
      refuse(call, name(), command, "the URL is outside the allowed scope");
      return true;
    }
    uri = *url;
  } else {
    auto named = text_member(arguments(call), "path");
    auto chosen = named ? picked_->find(*named) : std::nullopt;
    if (!chosen) {
      refuse(call, name(), command, "only a file chosen in a dialog can be shown");
      return true;
    }
    // The parent directory is opened, not the file itself.
    uri = "file://" + chosen->parent_path().string();
  }
  // When open_uri fails, its error text becomes the refusal detail.
  if (auto opened = desktop->open_uri(uri); !opened) {
    refuse(call, name(), command, opened.error());
  } else {
    call.responder.resolve(nullptr);
  }
  return true;
}

}  // namespace wendrilo::shell::plugins
