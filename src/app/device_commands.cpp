/*
 * Command tasks for the till's printers, cash drawer and device identity. Each task decodes its
 * arguments in order and returns without settling when a decode fails. It then turns the device
 * module's result into the page's answer through command_result or command_error. Printing and
 * opening the drawer share print_to, which sends raw bytes to the named printer or to the one
 * choose_printer picks.
 */
#include "app/device_commands.h"

#include "app/module_errors.h"
#include "device/fingerprint.h"
#include "device/pepper.h"
#include "device/printing.h"

namespace wendrilo::app {

namespace {

using common::ordered_json;

// A failed choice of printer is returned before any bytes are sent; otherwise the bytes go out as
// one raw job.
std::expected<std::uint64_t, device::DeviceError> print_to(const std::optional<std::string>& requested,
                                                           std::span<const std::uint8_t> bytes) {
  auto spooler = device::system_spooler();
  auto printer = device::choose_printer(*spooler, requested);
  if (!printer) return std::unexpected(printer.error());
  return device::print_raw_job(*spooler, *printer, bytes);
}

}  // namespace

void list_printers_command(Call& call) {
  auto spooler = device::system_spooler();
  auto names = device::list_printers(*spooler);
  // A failed enumeration is answered as the page's error, not as an empty list.
  if (!names) return call.settle(respond_json(std::unexpected(command_error(names.error()))));
  call.settle(respond_json(ordered_json(std::move(*names))));
}

void print_raw_command(Call& call) {
  auto printer = call.optional<std::string>("printerName");
  if (!printer) return;
  auto data = call.required<std::vector<std::uint8_t>>("data");
  if (!data) return;
  // Refused before any printer is looked up.
  if (data->empty()) return call.settle(respond_count(std::unexpected(errors::EmptyPayload{})));
  call.settle(respond_count(command_result(print_to(*printer, *data))));
}

void open_drawer_command(Call& call) {
  auto printer = call.optional<std::string>("printerName");
  if (!printer) return;
  // The drawer is opened by printing the fixed kDrawerPulse bytes, so it can fail in every way a
  // print can.
  call.settle(respond_count(command_result(print_to(*printer, device::kDrawerPulse))));
}

// A fingerprint that can't be computed is answered as an error here, whereas device_id falls back
// to a fixed name.
void hardware_id_command(Call& call) { call.settle(respond_text(command_result(device::hardware_fingerprint()))); }

void device_pepper_mac_command(Call& call) {
  auto key_id = call.required<std::string>("keyId");
  if (!key_id) return;
  auto digest = call.required<std::vector<std::uint8_t>>("digest");
  // Both arguments must decode before the protector is fetched.
  if (!digest) return;
  auto protector = device::system_protector();
  // hardware_fingerprint is passed as a function, uncalled, rather than as its value.
  device::PepperSources sources{call.app().app_data_dir(), device::hardware_fingerprint, *protector};
  auto mac = device::device_pepper_mac(sources, *key_id, *digest);
  if (!mac) return call.settle(respond_json(std::unexpected(command_error(mac.error()))));
  call.settle(respond_json(ordered_json(*mac)));
}

}  // namespace wendrilo::app
