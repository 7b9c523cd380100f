#pragma once

#include <expected>
#include <string>

namespace wendrilo::device::linux {

// The machine's id from /etc/machine-id, else from D-Bus's copy; the file's
// line break is not part of the id. The error says why neither could be read.
std::expected<std::string, std::string> read_machine_id();

}  // namespace wendrilo::device::linux
