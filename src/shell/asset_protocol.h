#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.h"
#include "shell/config.h"

namespace wendrilo::shell {

// The page's markers for the per-response nonce; the shell replaces them and
// adds the nonce to the matching directive.
inline constexpr std::string_view kStyleNoncePlaceholder = "__WENDRILO_STYLE_NONCE__";
inline constexpr std::string_view kScriptNoncePlaceholder = "__WENDRILO_SCRIPT_NONCE__";

struct AssetResponse {
  int status;
  std::string content_type;
  std::vector<std::uint8_t> body;
  // The Content-Security-Policy header, on HTML pages only.
  std::optional<std::string> security_policy;
};

// By file extension; unknown extensions are plain bytes.
std::string_view content_type_for(std::string_view path);

// Answers one request of the main window from the embedded files. Paths that
// name no file fall back to the boot page, which routes on the client.
AssetResponse serve_asset(const AssetTable& assets, const SecurityPolicy& policy, std::string_view path);

}  // namespace wendrilo::shell
