/*
 * Declares CommandError, a variant with one struct per failure of the database, printing and
 * device commands, and the functions that turn one into a code, a message text or a JSON object.
 * Each struct's fields carry only what its message prints.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.h"

namespace wendrilo::app {

// The one error of the database, printing and device commands.
namespace errors {
// The empty structs carry no detail; their messages are fixed text.
struct UnsupportedPlatform {};
struct NoDefaultPrinter {};
struct EmptyPayload {};
struct PrinterUnavailable { std::string printer, detail; };
struct PrintFailed { std::string printer, detail; };
struct PrinterEnumerationFailed { std::string text; };
struct HardwareIdUnavailable { std::string text; };
struct DatabaseNotOpen {};
struct DatabaseNameInvalid { std::string name; };
struct DatabaseError { std::string text; };
struct UnsupportedParameter { std::uint64_t index; std::string detail; };
struct SecretStoreUnavailable { std::string text; };
}  // namespace errors

using CommandError =
    std::variant<errors::UnsupportedPlatform, errors::NoDefaultPrinter, errors::EmptyPayload,
                 errors::PrinterUnavailable, errors::PrintFailed, errors::PrinterEnumerationFailed,
                 errors::HardwareIdUnavailable, errors::DatabaseNotOpen, errors::DatabaseNameInvalid,
                 errors::DatabaseError, errors::UnsupportedParameter, errors::SecretStoreUnavailable>;

// The returned view points at a string literal, so it stays valid after the call returns.
std::string_view command_error_code(const CommandError& error);
std::string command_error_text(const CommandError& error);
// {"code":...,"message":...}, in that order.
common::ordered_json command_error_json(const CommandError& error);

}  // namespace wendrilo::app
