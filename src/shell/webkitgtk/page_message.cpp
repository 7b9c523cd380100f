/*
 * Splits a page message into its leading token of kPageTokenSize lowercase hex digits and the body
 * after it.
 */
#include "shell/webkitgtk/page_message.h"

#include <algorithm>

namespace wendrilo::shell::webkitgtk {

std::expected<PageMessage, std::string> read_page_message(std::string_view text) {
  const auto token = text.substr(0, kPageTokenSize);
  const auto digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  // A text shorter than a token gives a shorter token, which the size check rejects before any
  // digit is tested.
  if (token.size() < kPageTokenSize || !std::ranges::all_of(token, digit)) {
    return std::unexpected(std::string("the message does not begin with its page's token"));
  }
  return PageMessage{token, text.substr(kPageTokenSize)};
}

}  // namespace wendrilo::shell::webkitgtk
