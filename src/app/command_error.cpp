/*
 * Maps each CommandError alternative to a fixed uppercase code and a readable message, building
 * the message from the error's fields where it has any. The three public functions all go through
 * the same describe overload set via std::visit, so the code, the text and the JSON form always
 * agree.
 */
#include "app/command_error.h"

#include <fmt/format.h>

namespace wendrilo::app {

namespace {

using namespace errors;

// The code is always a string literal, so a view of it outlives this struct; the message is built
// on each call.
struct Describe {
  std::string_view code;
  std::string message;
};

Describe describe(const UnsupportedPlatform&) {
  return {"UNSUPPORTED_PLATFORM", "this command needs Windows; the current build runs on another platform"};
}
Describe describe(const NoDefaultPrinter&) {
  return {"NO_DEFAULT_PRINTER",
          "no printer is set up on this machine \u2014 choose one in Settings, or set a Windows default printer"};
}
Describe describe(const EmptyPayload&) {
  return {"EMPTY_PAYLOAD", "nothing to print: the payload was empty"};
}
Describe describe(const PrinterUnavailable& e) {
  return {"PRINTER_UNAVAILABLE", fmt::format("printer \"{}\" could not be opened: {}", e.printer, e.detail)};
}
Describe describe(const PrintFailed& e) {
  return {"PRINT_FAILED", fmt::format("printing to \"{}\" failed: {}", e.printer, e.detail)};
}
Describe describe(const PrinterEnumerationFailed& e) {
  return {"PRINTER_ENUMERATION_FAILED", fmt::format("could not list printers: {}", e.text)};
}
Describe describe(const HardwareIdUnavailable& e) {
  return {"HARDWARE_ID_UNAVAILABLE", fmt::format("hardware fingerprint unavailable: {}", e.text)};
}
Describe describe(const DatabaseNotOpen&) {
  return {"DATABASE_NOT_OPEN", "the local database is not open \u2014 call wendrilo_db_open first"};
}
Describe describe(const DatabaseNameInvalid& e) {
  return {"DATABASE_NAME_INVALID", fmt::format("database file name \"{}\" is not allowed", e.name)};
}
Describe describe(const DatabaseError& e) {
  return {"DATABASE_ERROR", fmt::format("local database error: {}", e.text)};
}
Describe describe(const UnsupportedParameter& e) {
  // For example, index 3 with detail "bad type" gives "unsupported bind parameter at index 3: bad
  // type".
  return {"UNSUPPORTED_PARAMETER", fmt::format("unsupported bind parameter at index {}: {}", e.index, e.detail)};
}
Describe describe(const SecretStoreUnavailable& e) {
  return {"SECRET_STORE_UNAVAILABLE", fmt::format("the device's protected key store is unavailable: {}", e.text)};
}

Describe describe(const CommandError& error) {
  // std::visit calls the overload above that matches the alternative the variant holds.
  return std::visit([](const auto& e) { return describe(e); }, error);
}

}  // namespace

std::string_view command_error_code(const CommandError& error) { return describe(error).code; }

std::string command_error_text(const CommandError& error) { return describe(error).message; }

common::ordered_json command_error_json(const CommandError& error) {
  Describe d = describe(error);
  // The keys are set one by one on an ordered_json, so code comes before message in the output.
  common::ordered_json out = common::ordered_json::object();
  out["code"] = d.code;
  out["message"] = std::move(d.message);
  return out;
}

}  // namespace wendrilo::app
