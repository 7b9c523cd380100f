#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wendrilo::common {

// Values whose keys are written in ascending byte order.
using json = nlohmann::json;
// Records written in the order their fields were set.
using ordered_json = nlohmann::ordered_json;

namespace detail {
// Records the first parse error instead of throwing it.
template <class J>
class ErrorCatcher : public nlohmann::detail::json_sax_dom_parser<J> {
 public:
  explicit ErrorCatcher(J& target) : nlohmann::detail::json_sax_dom_parser<J>(target, false) {}
  bool parse_error(std::size_t position, const std::string& /*token*/, const nlohmann::detail::exception& ex) {
    message = "invalid JSON at byte " + std::to_string(position) + ": " + ex.what();
    return false;
  }
  std::string message;
};
}  // namespace detail

// Parses without throwing; the error names the byte where reading stopped.
template <class J = json>
std::expected<J, std::string> parse_json(std::string_view text) {
  J value;
  detail::ErrorCatcher<J> catcher(value);
  if (!J::sax_parse(text, &catcher, J::input_format_t::json, true, false) || !catcher.message.empty()) {
    return std::unexpected(catcher.message.empty() ? std::string("invalid JSON") : catcher.message);
  }
  return value;
}

// Compact text; invalid UTF-8 in strings becomes U+FFFD instead of failing.
std::string dump_json(const json& value);
std::string dump_json(const ordered_json& value);

}  // namespace wendrilo::common
