#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace wendrilo::lan::client {

// An encoding of the WHATWG Encoding Standard and the ICU converter that
// decodes it; the few without one are decoded by our own code.
struct Encoding {
  std::string_view name;  // as the standard names it
  std::string_view icu;   // empty when ICU has no converter for it
};

namespace encodings {
inline constexpr Encoding kUtf8{"UTF-8", "UTF-8"};
inline constexpr Encoding kUtf16Be{"UTF-16BE", "UTF-16BE"};
inline constexpr Encoding kUtf16Le{"UTF-16LE", "UTF-16LE"};
inline constexpr Encoding kIso8859_16{"ISO-8859-16", ""};
inline constexpr Encoding kReplacement{"replacement", ""};
inline constexpr Encoding kUserDefined{"x-user-defined", ""};
}  // namespace encodings

// The encoding a label names, after trimming ASCII whitespace and ignoring
// ASCII letter case; none for a text that is not one of the standard's labels.
std::optional<Encoding> encoding_for_label(std::string_view label);

// Every encoding the labels name, for tests.
std::span<const Encoding> every_encoding();

}  // namespace wendrilo::lan::client
