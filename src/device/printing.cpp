/*
 * Sends raw bytes to a named printer through the Spooler and PrinterConnection interfaces, and
 * lists or picks printer names. print_raw_job opens the printer, and send_document walks start
 * document, start page, writes, end page and end document. The connection is closed whether
 * sending succeeded or not. Platform error text is wrapped in DeviceError variants that name the
 * printer.
 */
#include "device/printing.h"

#include <algorithm>
#include <fmt/format.h>

#include "common/utf8.h"
#include "device/unicode_text.h"

namespace wendrilo::device {

namespace {

// The spooler's write takes a 32-bit length.
constexpr std::size_t kMaxWrite = 0xFFFFFFFFu;

// Hands the bytes over in chunks of at most kMaxWrite and loops on partial writes until all are
// taken.
std::expected<std::uint64_t, DeviceError> write_all(PrinterConnection& job, const std::string& printer,
                                                     std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    auto chunk = bytes.subspan(sent, std::min(bytes.size() - sent, kMaxWrite));
    auto written = job.write(chunk);
    if (!written) return std::unexpected(errors::PrintFailed{printer, written.error()});
    // A write that takes nothing counts as the spooler having stopped; without this the loop would
    // never end.
    if (*written == 0) {
      return std::unexpected(errors::PrintFailed{
          printer, fmt::format("the spooler stopped accepting data after {} of {} bytes", sent, bytes.size())});
    }
    // Clamped to the chunk, so a connection reporting more than it was given cannot push sent past
    // the total.
    sent += std::min(*written, chunk.size());
  }
  return sent;
}

// Everything between opening and closing the printer.
std::expected<std::uint64_t, DeviceError> send_document(PrinterConnection& job, const std::string& printer,
                                                         std::span<const std::uint8_t> bytes) {
  auto failed = [&](std::string detail) { return std::unexpected(errors::PrintFailed{printer, std::move(detail)}); };
  if (auto started = job.start_document(kDocumentTitle); !started) return failed(started.error());

  // Holds either the page-start failure or the write result, so both go through the same cleanup
  // below.
  std::expected<std::uint64_t, DeviceError> sent;
  if (auto page = job.start_page(); !page) {
    sent = failed(page.error());
  } else {
    sent = write_all(job, printer, bytes);
  }
  if (!sent) {
    // The document is closed but not cancelled: what reached the spooler stays there.
    (void)job.end_page();
    (void)job.end_document();
    return sent;
  }
  // On the success path, a failure to end the page or the document is reported, unlike during
  // cleanup.
  if (auto ended = job.end_page(); !ended) return failed(ended.error());
  if (auto ended = job.end_document(); !ended) return failed(ended.error());
  return sent;
}

}  // namespace

std::expected<std::vector<std::string>, DeviceError> list_printers(Spooler& spooler) {
  auto names = spooler.printer_names();
  if (!names) return std::unexpected(errors::PrinterEnumerationFailed{names.error()});
  // Drops empty names and names that are not valid UTF-8; the platform's order is kept.
  std::erase_if(*names, [](const std::string& name) { return name.empty() || !common::is_valid_utf8(name); });
  return std::move(*names);
}

std::expected<std::string, DeviceError> choose_printer(Spooler& spooler,
                                                        const std::optional<std::string>& requested) {
  if (requested) {
    // A blank or whitespace-only request falls through to the default printer.
    if (auto trimmed = trim_unicode_space(*requested); !trimmed.empty()) return std::string(trimmed);
  }
  auto fallback = spooler.default_printer();
  if (!fallback) return std::unexpected(errors::NoDefaultPrinter{});
  std::string name = common::lossy_utf8(*fallback);
  // Strips trailing NUL characters left by the platform, so "Receipt\0\0" becomes "Receipt" before
  // trimming.
  name.erase(name.find_last_not_of('\0') + 1);
  std::string trimmed(trim_unicode_space(name));
  if (trimmed.empty()) return std::unexpected(errors::NoDefaultPrinter{});
  return trimmed;
}

std::expected<std::uint64_t, DeviceError> print_raw_job(Spooler& spooler, const std::string& printer,
                                                         std::span<const std::uint8_t> bytes) {
  auto opened = spooler.open(printer);
  if (!opened) return std::unexpected(errors::PrinterUnavailable{printer, opened.error()});
  auto sent = send_document(**opened, printer, bytes);
  (*opened)->close();
  return sent;
}

}  // namespace wendrilo::device
