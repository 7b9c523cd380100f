#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace wendrilo::common {

// Values whose keys are written in ascending byte order.
using json = nlohmann::json;
// Records written in the order their fields were set.
using ordered_json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects that parse_json reads. Copying and
// comparing a value recurse once per level, so a deeper text is refused while
// it is read, before any value of it is built.
inline constexpr std::size_t kMaxJsonDepth = 64;

namespace detail {
// Records the first parse error instead of throwing it, and stops a text that
// nests deeper than kMaxJsonDepth.
template <class J>
class ErrorCatcher : public nlohmann::detail::json_sax_dom_parser<J> {
  using Base = nlohmann::detail::json_sax_dom_parser<J>;

 public:
  explicit ErrorCatcher(J& target) : Base(target, false) {}
  bool start_object(std::size_t size) { return deeper() && Base::start_object(size); }
  bool end_object() { return --depth_, Base::end_object(); }
  bool start_array(std::size_t size) { return deeper() && Base::start_array(size); }
  bool end_array() { return --depth_, Base::end_array(); }
  bool parse_error(std::size_t position, const std::string& /*token*/, const nlohmann::detail::exception& ex) {
    message = "invalid JSON at byte " + std::to_string(position) + ": " + ex.what();
    return false;
  }
  std::string message;

 private:
  bool deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    message = "invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  std::size_t depth_ = 0;
};
}  // namespace detail

// A lone surrogate escape ("\ud800" without its pair) names no character, and the library refuses the
// whole text for it; a page writes one for any string cut inside a pair. Each is read as U+FFFD, as a
// UTF-8 encoder writes such a unit, so one broken character never makes a message unreadable (and its
// calls unanswerable). The text keeps its length: both escapes are six bytes. Nothing to mend: nullopt.
std::optional<std::string> mend_lone_surrogates(std::string_view text);

// Parses without throwing; the error names the byte where reading stopped.
template <class J = json>
std::expected<J, std::string> parse_json(std::string_view text) {
  J value;
  detail::ErrorCatcher<J> catcher(value);
  const auto mended = mend_lone_surrogates(text);
  if (mended) text = *mended;
  if (!J::sax_parse(text, &catcher, J::input_format_t::json, true, false) || !catcher.message.empty()) {
    return std::unexpected(catcher.message.empty() ? std::string("invalid JSON") : catcher.message);
  }
  return value;
}

// Why a value is not a byte array: the position of the first item that is not
// an integer from 0 to 255, or none when the value is not an array at all.
struct NotByteArray {
  std::optional<std::size_t> item;
};

// Byte arrays travel as arrays of integers from 0 to 255. Integers are taken
// by value whether they were read from text (unsigned) or built in code
// (signed); a fraction, an exponent, a string or a boolean is not a byte.
std::expected<std::vector<std::uint8_t>, NotByteArray> bytes_from_json(const ordered_json& value);

// Compact text; invalid UTF-8 in strings becomes U+FFFD instead of failing.
std::string dump_json(const json& value);
std::string dump_json(const ordered_json& value);

// Append to `out` what dump_json writes for the value, or for a string holding the text.
void append_json(std::string& out, const ordered_json& value);
void append_json_string(std::string& out, std::string_view text);
// Appends a string holding the bytes, each ill-formed UTF-8 sequence in them
// replaced by U+FFFD as lossy_utf8 replaces it.
void append_json_text(std::string& out, std::string_view bytes);

}  // namespace wendrilo::common
