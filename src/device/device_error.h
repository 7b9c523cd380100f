#pragma once

#include <string>
#include <variant>

namespace wendrilo::device {

// What the printers, the fingerprint, the secret store and the pepper can fail
// with. The command layer turns each into the error the page sees.
namespace errors {
struct NoDefaultPrinter {};
struct PrinterUnavailable { std::string printer, detail; };
struct PrintFailed { std::string printer, detail; };
struct PrinterEnumerationFailed { std::string text; };
struct HardwareIdUnavailable { std::string text; };
struct SecretStoreUnavailable { std::string text; };
}  // namespace errors

using DeviceError = std::variant<errors::NoDefaultPrinter, errors::PrinterUnavailable, errors::PrintFailed,
                                 errors::PrinterEnumerationFailed, errors::HardwareIdUnavailable,
                                 errors::SecretStoreUnavailable>;

}  // namespace wendrilo::device
