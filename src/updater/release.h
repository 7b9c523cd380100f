#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace wendrilo::updater {

// The platform this build runs on, as endpoints and release records name it.
struct Platform {
  std::string target;
  std::string arch;
};

Platform this_platform();

// The endpoint with "{{target}}", "{{arch}}" and "{{current_version}}" filled in.
std::string fill_endpoint(std::string_view endpoint, const Platform& platform, std::string_view current_version);

// A release as an update endpoint offers it, for this platform.
struct Release {
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> notes;
  std::string url;
  // The minisign signature file of the download, base64-encoded.
  std::string signature;
};

// Reads an endpoint's answer: {"version", "notes"?, "pub_date"?, "platforms":
// {"<target>-<arch>": {"url", "signature"}}}. Nothing when the release has no
// build for this platform.
std::expected<std::optional<Release>, std::string> parse_release(std::string_view answer, const Platform& platform);

// The endpoint's JSON is not signed, so the version it offers is taken only
// when the signature vouches for it too: a release's signed trusted comment
// carries "version:<version>" among its whitespace-separated tokens, and no
// other version token. Without this an endpoint could offer an old signed
// program as a newer version and take the till back.
std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, std::string_view offered);

}  // namespace wendrilo::updater
