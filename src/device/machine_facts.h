#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wendrilo::device {

struct ProcessorIdentity {
  std::optional<std::string> name;
  std::optional<std::string> identifier;
};

// The three facts that name this machine; each may be unreadable.
class MachineFacts {
 public:
  virtual ~MachineFacts() = default;

  virtual std::optional<std::string> machine_guid() const = 0;
  virtual std::optional<std::uint32_t> volume_serial() const = 0;
  // None when the processor's description cannot be read at all.
  virtual std::optional<ProcessorIdentity> processor() const = 0;
};

// This machine's facts, read afresh on every call.
const MachineFacts& system_machine_facts();

}  // namespace wendrilo::device
