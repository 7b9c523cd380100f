#include "common/json.h"

#include <charconv>
#include <utility>

#include "common/utf8.h"

namespace wendrilo::common {

std::expected<std::vector<std::uint8_t>, NotByteArray> bytes_from_json(const ordered_json& value) {
  if (!value.is_array()) return std::unexpected(NotByteArray{});
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& item : value) {
    const bool byte = item.is_number_unsigned() ? item.get<std::uint64_t>() <= 255
                      : item.is_number_integer() ? item.get<std::int64_t>() >= 0 && item.get<std::int64_t>() <= 255
                                                 : false;
    if (!byte) return std::unexpected(NotByteArray{bytes.size()});
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return bytes;
}

namespace {

// The UTF-16 unit of the four hexadecimal digits at `at`, if they are four.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned unit = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, unit, 16);
  if (error != std::errc{} || end != text.data() + at + 4) return std::nullopt;
  return unit;
}

bool is_high(unsigned unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool is_low(unsigned unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

}  // namespace

std::optional<std::string> mend_lone_surrogates(std::string_view text) {
  // Most texts hold no \u escape at all: one search says so.
  if (text.find("\\u") == std::string_view::npos) return std::nullopt;
  std::optional<std::string> mended;
  bool in_string = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') in_string = !in_string;
    if (!in_string || c != '\\' || at + 1 >= text.size()) continue;
    if (text[at + 1] != 'u') {
      ++at;  // an escaped quote or backslash is no string's end and no escape's start
      continue;
    }
    const auto unit = escaped_unit(text, at + 2);
    if (!unit) continue;  // the reader refuses it with its own error
    if (is_high(*unit) && text.substr(at + 6, 2) == "\\u") {
      const auto next = escaped_unit(text, at + 8);
      if (next && is_low(*next)) {
        at += 11;  // a whole pair
        continue;
      }
    }
    if (is_high(*unit) || is_low(*unit)) {
      if (!mended) mended.emplace(text);
      mended->replace(at, 6, "\\ufffd");
    }
    at += 5;
  }
  return mended;
}

namespace {

// How a string's bytes go out: byte for byte between quotes (well-formed
// UTF-8 without the quote, the backslash or a control character, the only
// bytes the library escapes), through the library's escaping, or, being
// ill-formed UTF-8, not as they are. One pass; plain ASCII needs no decoding.
enum class StringBytes { plain, escaped, ill_formed };

StringBytes classify(std::string_view text) {
  bool escaped = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      escaped |= byte < 0x20 || byte == '"' || byte == '\\';
      ++at;
      continue;
    }
    auto sequence = utf8_front(text.substr(at));
    if (!sequence.valid) return StringBytes::ill_formed;
    at += sequence.length;
  }
  return escaped ? StringBytes::escaped : StringBytes::plain;
}

// Writes the text the library's compact dump writes, without its
// byte-by-byte escaping of strings that need none and without its per-string
// buffer: answers are mostly such strings and integers. Every other value (a
// string to escape, a float, a byte string) is written by the library itself.
template <class J>
class CompactWriter {
 public:
  explicit CompactWriter(std::string& out) : out_(out) {}

  void write(const J& value) {
    switch (value.type()) {
      case J::value_t::object: {
        out_ += '{';
        bool first = true;
        for (const auto& [key, member] : value.template get_ref<const typename J::object_t&>()) {
          if (!std::exchange(first, false)) out_ += ',';
          write_string(key);
          out_ += ':';
          write(member);
        }
        out_ += '}';
        return;
      }
      case J::value_t::array: {
        out_ += '[';
        bool first = true;
        for (const auto& item : value.template get_ref<const typename J::array_t&>()) {
          if (!std::exchange(first, false)) out_ += ',';
          write(item);
        }
        out_ += ']';
        return;
      }
      case J::value_t::string:
        return write_string(value.template get_ref<const std::string&>());
      case J::value_t::number_integer:
        return write_number(value.template get<std::int64_t>());
      case J::value_t::number_unsigned:
        return write_number(value.template get<std::uint64_t>());
      case J::value_t::boolean:
        out_ += value.template get<bool>() ? "true" : "false";
        return;
      case J::value_t::null:
        out_ += "null";
        return;
      default:
        library().dump(value, false, false, 0);
    }
  }

  void write_string(std::string_view text) {
    if (classify(text) != StringBytes::plain) return library().dump(J(std::string(text)), false, false, 0);
    write_plain(text);
  }

  void write_text(std::string_view bytes) {
    switch (classify(bytes)) {
      case StringBytes::plain:
        return write_plain(bytes);
      case StringBytes::escaped:
        return library().dump(J(std::string(bytes)), false, false, 0);
      case StringBytes::ill_formed:
        return write_string(lossy_utf8(bytes));
    }
  }

 private:
  template <class N>
  void write_number(N number) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out_.append(digits, end);
  }

  void write_plain(std::string_view text) {
    out_ += '"';
    out_ += text;
    out_ += '"';
  }

  nlohmann::detail::serializer<J>& library() {
    if (!library_) library_.emplace(nlohmann::detail::output_adapter<char>(out_), ' ', J::error_handler_t::replace);
    return *library_;
  }

  std::string& out_;
  std::optional<nlohmann::detail::serializer<J>> library_;
};

template <class J>
std::string compact(const J& value) {
  std::string out;
  CompactWriter<J>(out).write(value);
  return out;
}

}  // namespace

std::string dump_json(const json& value) { return compact(value); }

std::string dump_json(const ordered_json& value) { return compact(value); }

void append_json(std::string& out, const ordered_json& value) { CompactWriter<ordered_json>(out).write(value); }

void append_json_string(std::string& out, std::string_view text) { CompactWriter<ordered_json>(out).write_string(text); }

void append_json_text(std::string& out, std::string_view bytes) { CompactWriter<ordered_json>(out).write_text(bytes); }

}  // namespace wendrilo::common
