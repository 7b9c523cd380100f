#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "lan/hub/answers.h"

namespace wendrilo::lan::hub {

// The router's fallback for GET and HEAD: a file of the web bundle, the
// bundle's "index.html" for a path that names no file (the front end's own
// routes), an empty 404 for a path that tries to leave the root, and the
// relay-only notice when the hub has no bundle.
HubAnswer serve_static(const std::optional<std::filesystem::path>& web_root, std::string_view path);

// The content type for a served file's extension, compared exactly.
std::string_view content_type_for(const std::filesystem::path& file);

}  // namespace wendrilo::lan::hub
