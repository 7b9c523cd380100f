/*
 * Reads three facts about this Linux machine: the machine id, a 32-bit value folded from the root
 * filesystem's id, and the first processor's model from /proc/cpuinfo. Every call reads afresh,
 * and a fact that cannot be read comes back empty. system_machine_facts hands out one shared
 * instance that holds no state.
 */
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <sys/statfs.h>

#include "device/linux/machine_id.h"
#include "device/machine_facts.h"

namespace wendrilo::device {

namespace linux {

namespace {

// The first processor's block of /proc/cpuinfo, "key : value" per line.
std::map<std::string, std::string> first_cpuinfo_block() {
  std::map<std::string, std::string> fields;
  std::ifstream file("/proc/cpuinfo");
  // Stops at the first blank line, which ends the first processor's block; a file that cannot be
  // opened yields an empty map.
  for (std::string line; std::getline(file, line) && !line.empty();) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    // Trims trailing blanks from the key, so "model name\t" becomes "model name".
    key.erase(key.find_last_not_of(" \t") + 1);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // emplace keeps the first value when a key repeats within the block.
    fields.emplace(std::move(key), std::move(value));
  }
  return fields;
}

// The machine id, the root filesystem's id and the processor's model.
class LinuxMachineFacts final : public MachineFacts {
 public:
  std::optional<std::string> machine_guid() const override {
    // The reason the id could not be read is dropped; callers only see an empty result.
    auto id = read_machine_id();
    if (!id) return std::nullopt;
    return *id;
  }

  std::optional<std::uint32_t> volume_serial() const override {
    struct statfs info {};
    if (::statfs("/", &info) != 0) return std::nullopt;
    int halves[2];
    static_assert(sizeof(halves) == sizeof(info.f_fsid));
    std::memcpy(halves, &info.f_fsid, sizeof(halves));
    // XORs the two 32-bit halves of f_fsid: halves 0x1 and 0x3 give 0x2.
    return static_cast<std::uint32_t>(halves[0]) ^ static_cast<std::uint32_t>(halves[1]);
  }

  std::optional<ProcessorIdentity> processor() const override {
    auto fields = first_cpuinfo_block();
    // An empty map means nothing was readable. Otherwise a processor is returned even if name and
    // identifier both stay empty.
    if (fields.empty()) return std::nullopt;
    ProcessorIdentity cpu;
    if (auto name = fields.find("model name"); name != fields.end()) cpu.name = name->second;
    auto family = fields.find("cpu family");
    auto model = fields.find("model");
    auto stepping = fields.find("stepping");
    // The identifier is built only when family, model and stepping are all present.
    if (family != fields.end() && model != fields.end() && stepping != fields.end()) {
      cpu.identifier = fmt::format("Family {} Model {} Stepping {}", family->second, model->second, stepping->second);
    }
    return cpu;
  }
};

}  // namespace

}  // namespace linux

const MachineFacts& system_machine_facts() {
  // A function-local static, built once on first use even when several threads call at the same
  // time.
  static const linux::LinuxMachineFacts facts;
  return facts;
}

}  // namespace wendrilo::device
