#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wendrilo::lan::client {

// The "charset" parameter of a Content-Type value, parsed as a MIME type by
// the WHATWG MIME Sniffing rules; none when there is no such parameter or the
// value does not parse.
std::optional<std::string> charset_parameter(std::string_view content_type);

// An answer's body as UTF-8 text: decoded by the encoding its Content-Type's
// charset names (a label of the WHATWG Encoding Standard; UTF-8 when there is
// none or it is not one), a byte-order mark overriding it and removed, every
// malformed sequence replaced by U+FFFD.
std::string body_text(std::string_view bytes, std::optional<std::string_view> content_type);

}  // namespace wendrilo::lan::client
