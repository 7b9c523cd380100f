#pragma once

#include "device/spooler.h"

namespace wendrilo::device::linux {

// The spooler as CUPS: the server named by the client's configuration (and
// CUPS_SERVER), one connection per listing or job, raw documents unfiltered.
class CupsSpooler final : public Spooler {
 public:
  std::expected<std::vector<std::string>, std::string> printer_names() override;
  std::optional<std::string> default_printer() override;
  std::expected<std::unique_ptr<PrinterConnection>, std::string> open(const std::string& name) override;
};

}  // namespace wendrilo::device::linux
