#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/private_files.h"

namespace wendrilo::common {

// The temporary sibling of a JSON file: the last component's extension replaced
// by "json.tmp", or ".json.tmp" appended when it has none (a leading full stop
// does not start an extension).
std::filesystem::path json_tmp_path(const std::filesystem::path& target);

// Replaces the target's content with the bytes: temporary sibling (readable by
// its owner only), flushed to stable storage, renamed over the target, then the
// directory flushed, so a power cut leaves the old file or the new one, never
// an empty or torn one. On failure the target keeps its old content; the error
// is the system's text.
std::expected<void, std::string> write_json_atomic(const std::filesystem::path& target,
                                                   std::string_view bytes);

// The same as write_json_atomic through a temporary sibling of the caller's
// choosing. The new file gets exactly the mode before it takes the target's
// place.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& target,
                                                   const std::filesystem::path& tmp, std::string_view bytes,
                                                   std::filesystem::perms mode = kPrivateFile);

// Puts the bytes at the target only when no file is there: the temporary
// sibling is written with the mode, flushed and linked into place, so a power
// cut leaves no file or the whole one, and a file already there is never
// replaced (that fails). The error is the system's text.
std::expected<void, std::string> create_file_once(const std::filesystem::path& target,
                                                  const std::filesystem::path& tmp, std::string_view bytes,
                                                  std::filesystem::perms mode);

// Flushes a directory's entries (a file just renamed or linked into it) to
// stable storage, as far as the system allows.
void sync_directory(const std::filesystem::path& dir);

}  // namespace wendrilo::common
