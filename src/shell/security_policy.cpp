/*
 * Turns a SecurityPolicy into header text, and appends sources to one directive, creating that
 * directive when it is absent.
 */
#include "shell/security_policy.h"

namespace wendrilo::shell {

std::string policy_text(const SecurityPolicy& policy) {
  std::string text;
  for (const auto& [directive, sources] : policy) {
    // The separator goes only between directives, so the text neither starts nor ends with "; ".
    if (!text.empty()) text += "; ";
    text += directive;
    for (const auto& source : sources) {
      text += ' ';
      text += source;
    }
  }
  return text;
}

void extend_directive(SecurityPolicy& policy, std::string_view directive, std::span<const std::string_view> sources) {
  auto it = policy.find(directive);
  if (it == policy.end()) it = policy.emplace(std::string(directive), std::vector<std::string>{}).first;
  it->second.insert(it->second.end(), sources.begin(), sources.end());
}

}  // namespace wendrilo::shell
