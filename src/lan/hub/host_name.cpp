/*
 * Derives the hub's name from COMPUTERNAME, else the machine's host name, with HOSTNAME from the
 * environment as the fallback source, and reduces it to a short ASCII label.
 */
#include "lan/hub/host_name.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "common/utf8.h"

namespace wendrilo::lan::hub {

namespace {

constexpr std::size_t kMaxLength = 48;
constexpr std::string_view kDefaultName = "wendrilo-hub";

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The machine's own name stands in for COMPUTERNAME, which Windows always sets.
std::optional<std::string> computer_name() {
  if (auto set = environment("COMPUTERNAME")) return set;
  char name[HOST_NAME_MAX + 1] = {};
  // Passing one byte less than the buffer keeps its last byte zero, so the name ends in a
  // terminator even when gethostname truncates it.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
  return std::string(name);
}

bool kept(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

std::string host_name_from(const std::optional<std::string>& computer_name, const std::optional<std::string>& fallback) {
  auto usable = [](const std::optional<std::string>& text) { return text && common::is_valid_utf8(*text); };
  const std::string source = usable(computer_name) ? *computer_name : usable(fallback) ? *fallback : std::string();
  std::string name;
  // Bytes outside the kept set are dropped one by one, so "café-1" gives "caf-1" and "Till #2.lan"
  // gives "Till2lan".
  for (char c : source) {
    if (name.size() == kMaxLength) break;
    if (kept(c)) name.push_back(c);
  }
  return name.empty() ? std::string(kDefaultName) : name;
}

std::string host_name() { return host_name_from(computer_name(), environment("HOSTNAME")); }

}  // namespace wendrilo::lan::hub
