/*
 * Finds the first and last characters that are not white space; empty or all-space text gives an
 * empty view.
 */
#include "lan/hub/text.h"

namespace wendrilo::lan::hub {

std::string_view trim_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace wendrilo::lan::hub
