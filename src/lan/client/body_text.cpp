/*
 * Turns an HTTP answer's body bytes into UTF-8 text. charset_parameter walks a Content-Type value
 * by hand to find its first well-formed charset. body_text maps that label through
 * encoding_for_label, keeping UTF-8 when there is none or it is unknown, and lets a leading
 * byte-order mark override it. decoded then picks how to read the bytes: the shared lossy UTF-8
 * reader, a fixed answer for the replacement encoding, one of two hand-made single-byte tables, or
 * an ICU conversion. The ICU path falls back to lossy UTF-8 when a converter cannot be opened or
 * the conversion fails.
 */
#include "lan/client/body_text.h"

#include <algorithm>
#include <array>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include "common/utf8.h"
#include "lan/client/ascii_text.h"
#include "lan/client/encoding_labels.h"

namespace wendrilo::lan::client {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool is_http_whitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Allowed bytes are tab and every byte from 0x20 up except DEL, so a value holding a control
// character such as a newline is not taken as a charset.
bool is_quoted_string_text(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '\t' || (byte >= 0x20 && byte != 0x7F);
  });
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && is_http_whitespace(text.back())) text.remove_suffix(1);
  return text;
}

// A quoted string's value from the opening quote at `at`, escapes taken out;
// `at` ends after the closing quote or at the end.
std::string quoted_value(std::string_view text, std::size_t& at) {
  std::string value;
  // Starts one past the opening quote; when there is no closing quote, the rest of the text
  // becomes the value.
  for (++at; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      ++at;
      break;
    }
    // A backslash makes the next byte literal, so an escaped quote stays in the value; a backslash
    // that is the last byte is kept as itself.
    if (c == '\\') {
      if (++at == text.size()) {
        value += '\\';
        break;
      }
    }
    value += text[at];
  }
  return value;
}

void append_utf8(char32_t code_point, std::string& out) {
  // Writes one to three bytes, which covers code points below 0x10000. That holds for both
  // callers: the table holds char16_t values, and the user-defined mapping tops out at 0xF7FF.
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Debian's ICU data leaves this one out; the upper half from its standard table.
constexpr std::array<char16_t, 96> kIso8859_16Upper{
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB,
    0x0179, 0x00AD, 0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A, 0x0170, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
};

std::string iso8859_16_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // A byte below 0xA0 stands for the same code point; a byte from 0xA0 up indexes the 96-entry
    // table, so 0xA0 is entry 0 and 0xFF is entry 95.
    append_utf8(byte < 0xA0 ? char32_t{byte} : char32_t{kIso8859_16Upper[byte - 0xA0]}, out);
  }
  return out;
}

// The upper half maps onto a private-use block, so that every byte survives.
std::string user_defined_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // For example, byte 0x80 becomes U+F780 and 0xFF becomes U+F7FF, three UTF-8 bytes each, while
    // ASCII bytes pass through unchanged.
    append_utf8(byte < 0x80 ? char32_t{byte} : char32_t{0xF780} + byte - 0x80, out);
  }
  return out;
}

// Whatever ICU finds wrong with the input (malformed, unassigned, cut off)
// becomes one U+FFFD, where some converters would give their own substitute.
void replace_with_fffd(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
                       UErrorCode* error) {
  // Reasons after UCNV_IRREGULAR (reset, close, clone) are notices about the converter's life
  // rather than bad input, so nothing is written for them.
  if (reason > UCNV_IRREGULAR) return;
  static constexpr UChar kReplacement[] = {0xFFFD};
  *error = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, kReplacement, 1, 0, error);
}

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

Converter open_converter(std::string_view name) {
  UErrorCode error = U_ZERO_ERROR;
  Converter converter(ucnv_open(std::string(name).c_str(), &error));
  // A converter ICU could not open is returned as null, so callers only need to test the pointer.
  return U_FAILURE(error) ? nullptr : std::move(converter);
}

std::string icu_text(std::string_view bytes, std::string_view converter_name) {
  auto source = open_converter(converter_name);
  auto target = open_converter("UTF-8");
  // Every converter of the table is in ICU's data (a test makes sure); without
  // it the bytes are still read, as UTF-8.
  if (!source || !target) return common::lossy_utf8(bytes);
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(source.get(), replace_with_fffd, nullptr, nullptr, nullptr, &error);

  // The buffer starts as a first guess with some slack: a 10-byte input gets 26 bytes of room,
  // then 52, 104 and so on each time ICU reports the output is full.
  std::string out(bytes.size() + 16, '\0');
  std::array<UChar, 1024> pivot;
  UChar* pivot_source = pivot.data();
  // The pivot pointers live outside the loop, so UTF-16 already read into the pivot but not yet
  // written survives a retry after the output grows.
  UChar* pivot_target = pivot.data();
  const char* in = bytes.data();
  std::size_t written = 0;
  // Only the first call resets both converters; later calls resume where the last one stopped.
  // Flush is always set because the whole input is given at once.
  for (bool first = true;; first = false) {
    char* out_at = out.data() + written;
    error = U_ZERO_ERROR;
    ucnv_convertEx(target.get(), source.get(), &out_at, out.data() + out.size(), &in, bytes.data() + bytes.size(),
                   pivot.data(), &pivot_source, &pivot_target, pivot.data() + pivot.size(), first, true, &error);
    // out_at has moved past everything written so far, so written counts all output, and the
    // resize that follows keeps it.
    written = static_cast<std::size_t>(out_at - out.data());
    if (error != U_BUFFER_OVERFLOW_ERROR) break;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  // Any other ICU error throws away the partial output and reads the original bytes as UTF-8
  // instead.
  return U_FAILURE(error) ? common::lossy_utf8(bytes) : out;
}

std::string decoded(std::string_view bytes, const Encoding& encoding) {
  // Chooses by the encoding's name. The replacement encoding gives one U+FFFD for any non-empty
  // body and nothing for an empty one; user-defined and ISO-8859-16 use the tables above instead
  // of ICU.
  if (encoding.name == encodings::kUtf8.name) return common::lossy_utf8(bytes);
  if (encoding.name == encodings::kReplacement.name) return bytes.empty() ? "" : "\xEF\xBF\xBD";
  if (encoding.name == encodings::kUserDefined.name) return user_defined_text(bytes);
  if (encoding.name == encodings::kIso8859_16.name) return iso8859_16_text(bytes);
  return icu_text(bytes, encoding.icu);
}

}  // namespace

std::optional<std::string> charset_parameter(std::string_view content_type) {
  std::string_view text = content_type;
  while (!text.empty() && is_http_whitespace(text.front())) text.remove_prefix(1);
  text = trim_end(text);
  // The type before the slash and the subtype before the first ';' must each be a token, or there
  // is no charset at all; 'text/html; charset=utf-8' passes with 'text' and 'html'.
  const auto slash = text.find('/');
  if (slash == std::string_view::npos || !is_http_token(text.substr(0, slash))) return std::nullopt;
  std::size_t at = text.find(';', slash);
  if (!is_http_token(trim_end(text.substr(slash + 1, at == std::string_view::npos ? at : at - slash - 1)))) {
    return std::nullopt;
  }
  // Each pass reads one parameter, starting with at on its ';'. Tracing 'text/html;
  // charset="utf-8"': the name runs to '=' and lowers to 'charset', the quoted value is utf-8, at
  // moves to the end, and utf-8 is returned.
  while (at < text.size()) {
    ++at;
    while (at < text.size() && is_http_whitespace(text[at])) ++at;
    const std::size_t name_end = std::min(text.find_first_of(";=", at), text.size());
    const std::string name = ascii_lowered(text.substr(at, name_end - at));
    at = name_end;
    // A parameter with no '=' is skipped. A name that runs to the end of the text, or an '=' that
    // is the last byte, ends the search.
    if (at < text.size() && text[at] == ';') continue;
    if (++at >= text.size()) break;
    std::string value;
    if (text[at] == '"') {
      value = quoted_value(text, at);
      // Anything between the closing quote and the next ';' is ignored.
      at = std::min(text.find(';', at), text.size());
    } else {
      const std::size_t value_end = std::min(text.find(';', at), text.size());
      value = trim_end(text.substr(at, value_end - at));
      at = value_end;
      // An empty unquoted value, as in 'charset=;', skips the parameter, so a later charset can
      // still count.
      if (value.empty()) continue;
    }
    // The first well-formed charset counts; a later one does not replace it.
    if (name == "charset" && is_quoted_string_text(value)) return value;
  }
  return std::nullopt;
}

std::string body_text(std::string_view bytes, std::optional<std::string_view> content_type) {
  Encoding encoding = encodings::kUtf8;
  if (content_type) {
    if (auto label = charset_parameter(*content_type)) encoding = encoding_for_label(*label).value_or(encoding);
  }
  // The mark is checked after the label, so it wins over the charset. UTF-16 marks are two bytes,
  // the UTF-8 mark three, and the mark is removed before decoding.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = encodings::kUtf8;
    bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFE\xFF")) {
    encoding = encodings::kUtf16Be;
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\xFF\xFE")) {
    encoding = encodings::kUtf16Le;
    bytes.remove_prefix(2);
  }
  return decoded(bytes, encoding);
}

}  // namespace wendrilo::lan::client
