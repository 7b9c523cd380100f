#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::device {

// One opened printer. A raw document goes through these steps in this order;
// errors are the platform's own text.
class PrinterConnection {
 public:
  virtual ~PrinterConnection() = default;

  virtual std::expected<void, std::string> start_document(std::string_view title) = 0;
  virtual std::expected<void, std::string> start_page() = 0;
  // Hands bytes to the spooler; answers how many it took, which may be fewer.
  virtual std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> bytes) = 0;
  virtual std::expected<void, std::string> end_page() = 0;
  virtual std::expected<void, std::string> end_document() = 0;
  // Releases the printer. Called exactly once; a failure here is nobody's business.
  virtual void close() = 0;
};

// The machine's print spooler.
class Spooler {
 public:
  virtual ~Spooler() = default;

  // The printers the machine knows, in the platform's order, unfiltered.
  virtual std::expected<std::vector<std::string>, std::string> printer_names() = 0;
  // The default printer's name as the platform gives it, or none.
  virtual std::optional<std::string> default_printer() = 0;
  // The name is handed to the platform as a value, never through a shell.
  virtual std::expected<std::unique_ptr<PrinterConnection>, std::string> open(const std::string& name) = 0;
};

// This platform's spooler.
std::unique_ptr<Spooler> system_spooler();

}  // namespace wendrilo::device
