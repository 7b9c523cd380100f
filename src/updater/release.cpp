/*
 * Turns the updater's configuration and an endpoint's JSON answer into a Release for this build,
 * and checks that a signed trusted comment vouches for the offered version. this_platform fixes
 * the target and architecture at compile time, and fill_endpoint writes them and the running
 * version into an endpoint address. parse_release picks the build under that same platform key.
 * check_signed_version reads the trusted comment that verify_signature gives back.
 */
#include "updater/release.h"

#include <fmt/format.h>

#include "common/json.h"

namespace wendrilo::updater {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The next search starts after the inserted text, so a replacement that itself contains the
  // token is not expanded again. With "{{arch}}" as "x86_64", the scan resumes just past "x86_64".
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// A missing key and a non-string value both give nothing, so optional fields of the wrong type
// count as absent.
std::optional<std::string> text_at(const common::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The prefix a trusted-comment token needs to name a version.
constexpr std::string_view kVersionToken = "version:";

}  // namespace

Platform this_platform() {
#if defined(__x86_64__)
  return {"linux", "x86_64"};
#elif defined(__aarch64__)
  return {"linux", "aarch64"};
#elif defined(__i386__)
  return {"linux", "i686"};
#elif defined(__arm__)
  return {"linux", "armv7"};
#else
#error "no update platform name for this processor"
#endif
}

std::string fill_endpoint(std::string_view endpoint, const Platform& platform, std::string_view current_version) {
  std::string url(endpoint);
  replace_all(url, "{{target}}", platform.target);
  replace_all(url, "{{arch}}", platform.arch);
  replace_all(url, "{{current_version}}", current_version);
  return url;
}

std::expected<std::optional<Release>, std::string> parse_release(std::string_view answer, const Platform& platform) {
  auto parsed = common::parse_json<common::json>(answer);
  // A missing version or platforms object is an error, while missing notes or pub_date only leave
  // those fields empty.
  if (!parsed || !parsed->is_object()) return std::unexpected(std::string("the update answer is not a JSON object"));
  Release release;
  auto version = text_at(*parsed, "version");
  if (!version) return std::unexpected(std::string("the update answer has no version"));
  release.version = *version;
  release.notes = text_at(*parsed, "notes");
  release.date = text_at(*parsed, "pub_date");

  auto platforms = parsed->find("platforms");
  if (platforms == parsed->end() || !platforms->is_object()) {
    return std::unexpected(std::string("the update answer has no platforms"));
  }
  // The build key joins target and architecture with a dash, e.g. "linux-aarch64". A missing key
  // gives an empty result rather than an error, but a present build without a string url and
  // signature is an error.
  auto build = platforms->find(platform.target + "-" + platform.arch);
  if (build == platforms->end()) return std::optional<Release>();
  auto url = build->is_object() ? text_at(*build, "url") : std::nullopt;
  auto signature = build->is_object() ? text_at(*build, "signature") : std::nullopt;
  if (!url || !signature) return std::unexpected(std::string("the update answer's build has no url or signature"));
  release.url = *url;
  release.signature = *signature;
  return release;
}

std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, std::string_view offered) {
  constexpr std::string_view kSpace = " \t";
  bool named = false;
  // Tokens are split on spaces and tabs only. Every "version:" token must equal the offered
  // version, so "version:1.2 version:1.3" fails whichever is offered, and at least one must be
  // present. A bare "version:" compares as an empty version.
  for (std::size_t at = trusted_comment.find_first_not_of(kSpace); at != std::string_view::npos;) {
    const std::size_t end = trusted_comment.find_first_of(kSpace, at);
    // At the last token end is npos, so substr takes the rest of the text; find_first_not_of from
    // npos then also gives npos, which ends the loop.
    const std::string_view token = trusted_comment.substr(at, end - at);
    at = trusted_comment.find_first_not_of(kSpace, end);
    if (!token.starts_with(kVersionToken)) continue;
    const std::string_view version = token.substr(kVersionToken.size());
    if (version != offered) {
      return std::unexpected(fmt::format("the signature's trusted comment names version \"{}\", not the offered \"{}\"",
                                         version, offered));
    }
    named = true;
  }
  if (!named) return std::unexpected(std::string("the signature's trusted comment names no version"));
  return {};
}

}  // namespace wendrilo::updater
