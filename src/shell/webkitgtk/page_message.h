#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace wendrilo::shell::webkitgtk {

// The token a bridge script draws when its page starts: 32 lower-case
// hexadecimal digits, different for every page the window shows.
inline constexpr std::size_t kPageTokenSize = 32;

// A message as the bridge script posts it: its page's token, then its calls
// as JSON text.
struct PageMessage {
  std::string_view token;
  std::string_view calls;
};

// The token and the calls of a message, or why it is not one of a page's.
std::expected<PageMessage, std::string> read_page_message(std::string_view text);

}  // namespace wendrilo::shell::webkitgtk
