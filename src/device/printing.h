#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_error.h"
#include "device/spooler.h"

namespace wendrilo::device {

// ESC p 0, 50 ms on, 500 ms off: opens the cash drawer wired to the printer.
inline constexpr std::array<std::uint8_t, 5> kDrawerPulse{0x1B, 0x70, 0x00, 0x19, 0xFA};

// Every raw document (receipts, test pages, drawer pulses) carries this title.
inline constexpr std::string_view kDocumentTitle = "Wendrilo receipt";

// The printers' names, leaving out empty and ill-formed ones.
std::expected<std::vector<std::string>, DeviceError> list_printers(Spooler& spooler);

// The requested name trimmed, or when it is blank or absent the default printer.
std::expected<std::string, DeviceError> choose_printer(Spooler& spooler,
                                                              const std::optional<std::string>& requested);

// Sends the bytes unchanged as one raw document; answers the count sent.
std::expected<std::uint64_t, DeviceError> print_raw_job(Spooler& spooler, const std::string& printer,
                                                              std::span<const std::uint8_t> bytes);

}  // namespace wendrilo::device
