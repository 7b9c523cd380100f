/*
 * Translates the replica and device modules' error variants into the page-facing CommandError,
 * with one lift overload for each alternative. std::visit picks the overload by the alternative's
 * type.
 */
#include "app/module_errors.h"

#include <variant>

namespace wendrilo::app {

namespace {

namespace db = replica::errors;
namespace dev = device::errors;

// Each lift copies only the fields the page sees; DatabaseNotOpen and NoDefaultPrinter carry none.
CommandError lift(const db::DatabaseNotOpen&) { return errors::DatabaseNotOpen{}; }
CommandError lift(const db::DatabaseNameInvalid& e) { return errors::DatabaseNameInvalid{e.name}; }
CommandError lift(const db::DatabaseError& e) { return errors::DatabaseError{e.text}; }
CommandError lift(const db::UnsupportedParameter& e) { return errors::UnsupportedParameter{e.index, e.detail}; }

CommandError lift(const dev::NoDefaultPrinter&) { return errors::NoDefaultPrinter{}; }
CommandError lift(const dev::PrinterUnavailable& e) { return errors::PrinterUnavailable{e.printer, e.detail}; }
CommandError lift(const dev::PrintFailed& e) { return errors::PrintFailed{e.printer, e.detail}; }
CommandError lift(const dev::PrinterEnumerationFailed& e) { return errors::PrinterEnumerationFailed{e.text}; }
CommandError lift(const dev::HardwareIdUnavailable& e) { return errors::HardwareIdUnavailable{e.text}; }
CommandError lift(const dev::SecretStoreUnavailable& e) { return errors::SecretStoreUnavailable{e.text}; }

}  // namespace

// If an alternative is added to ReplicaError without a matching lift, this stops compiling,
// because the visitor must accept every alternative; the device overload below works the same way.
CommandError command_error(const replica::ReplicaError& error) {
  return std::visit([](const auto& e) { return lift(e); }, error);
}

CommandError command_error(const device::DeviceError& error) {
  return std::visit([](const auto& e) { return lift(e); }, error);
}

}  // namespace wendrilo::app
