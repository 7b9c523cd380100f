/*
 * Checks that text is a device id: exactly 26 characters, each from the fixed 32-symbol alphabet.
 */
#include "lan/hub/device_id.h"

#include <algorithm>

namespace wendrilo::lan::hub {

bool is_device_id(std::string_view text) {
  constexpr std::size_t kLength = 26;
  constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  return text.size() == kLength &&
         std::ranges::all_of(text, [&](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

}  // namespace wendrilo::lan::hub
