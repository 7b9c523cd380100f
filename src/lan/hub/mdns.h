#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace wendrilo::lan::hub {

// The hub's announcement by multicast DNS: a responder on its own thread and
// UDP socket, answering on the bind address's interface only. Dropping it
// sends goodbyes and stops the thread.
class Advertisement {
 public:
  virtual ~Advertisement() = default;
  virtual const std::string& full_name() const = 0;
};

// Announces "{name} on {host}" of type "_wendrilo._tcp.local." at the bind
// address and port, with its five TXT pairs; the error is why it cannot.
std::expected<std::unique_ptr<Advertisement>, std::string> advertise_hub(const std::string& name, std::uint16_t port,
                                                                         const std::string& bind);

}  // namespace wendrilo::lan::hub
