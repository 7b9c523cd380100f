/*
 * The device commands: each reads its arguments from the call, does its printer, fingerprint or
 * pepper work, and settles the call once. Both printing commands go through print_to, which opens
 * the system spooler, resolves the requested name with choose_printer, and sends the bytes as one
 * raw job.
 */
#include "device/commands.h"

#include "device/fingerprint.h"
#include "device/pepper.h"
#include "device/printing.h"

namespace wendrilo::device {

namespace {

using common::ordered_json;

std::expected<std::uint64_t, app::CommandError> print_to(const std::optional<std::string>& requested,
                                                         std::span<const std::uint8_t> bytes) {
  auto spooler = system_spooler();
  auto printer = choose_printer(*spooler, requested);
  if (!printer) return std::unexpected(printer.error());
  return print_raw_job(*spooler, *printer, bytes);
}

}  // namespace

void list_printers_command(app::Call& call) {
  auto spooler = system_spooler();
  auto names = list_printers(*spooler);
  if (!names) return call.settle(app::respond_json(std::unexpected(names.error())));
  call.settle(app::respond_json(ordered_json(std::move(*names))));
}

void print_raw_command(app::Call& call) {
  auto printer = call.optional<std::string>("printerName");
  // An empty result means the argument could not be read; the command stops here without settling
  // the call itself.
  if (!printer) return;
  auto data = call.required<std::vector<std::uint8_t>>("data");
  if (!data) return;
  // Refused before any printer is looked up.
  if (data->empty()) return call.settle(app::respond_count(std::unexpected(app::errors::EmptyPayload{})));
  call.settle(app::respond_count(print_to(*printer, *data)));
}

void open_drawer_command(app::Call& call) {
  auto printer = call.optional<std::string>("printerName");
  if (!printer) return;
  // The drawer opens by printing the fixed kDrawerPulse bytes, so this answers with a count as
  // print_raw does.
  call.settle(app::respond_count(print_to(*printer, kDrawerPulse)));
}

void hardware_id_command(app::Call& call) { call.settle(app::respond_text(hardware_fingerprint())); }

void device_pepper_mac_command(app::Call& call) {
  auto key_id = call.required<std::string>("keyId");
  if (!key_id) return;
  auto digest = call.required<std::vector<std::uint8_t>>("digest");
  if (!digest) return;
  auto protector = system_protector();
  // The sources are the app data directory, the fingerprint function and the platform protector,
  // built fresh for each call.
  PepperSources sources{call.app().app_data_dir(), hardware_fingerprint, *protector};
  auto mac = device_pepper_mac(sources, *key_id, *digest);
  if (!mac) return call.settle(app::respond_json(std::unexpected(mac.error())));
  call.settle(app::respond_json(ordered_json(*mac)));
}

}  // namespace wendrilo::device
