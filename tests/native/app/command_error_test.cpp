/*
 * Checks every CommandError alternative against its fixed code and message, and its JSON form: an
 * object holding code and then message. command_error_code, command_error_text and
 * command_error_json are each exercised on the same table of cases.
 */
#include "app/command_error.h"

#include <gtest/gtest.h>

#include "common/json.h"

namespace wendrilo::app {
namespace {

using namespace errors;

TEST(CommandError, CodesAndMessagesByteForByte) {
  const struct {
    CommandError error;
    const char* code;
    // Messages are compared as exact byte strings, multi-byte UTF-8 sequences included.
    const char* message;
  } cases[] = {
      {UnsupportedPlatform{}, "UNSUPPORTED_PLATFORM",
       "this command needs Windows; the current build runs on another platform"},
      {NoDefaultPrinter{}, "NO_DEFAULT_PRINTER",
       "no printer is set up on this machine \xE2\x80\x94 choose one in Settings, or set a Windows default printer"},
      {EmptyPayload{}, "EMPTY_PAYLOAD", "nothing to print: the payload was empty"},
      {PrinterUnavailable{"Kitchen", "gone"}, "PRINTER_UNAVAILABLE", "printer \"Kitchen\" could not be opened: gone"},
      {PrintFailed{"Front", "jam"}, "PRINT_FAILED", "printing to \"Front\" failed: jam"},
      {PrinterEnumerationFailed{"x"}, "PRINTER_ENUMERATION_FAILED", "could not list printers: x"},
      {HardwareIdUnavailable{"y"}, "HARDWARE_ID_UNAVAILABLE", "hardware fingerprint unavailable: y"},
      {DatabaseNotOpen{}, "DATABASE_NOT_OPEN",
       "the local database is not open \xE2\x80\x94 call wendrilo_db_open first"},
      {DatabaseNameInvalid{"../a"}, "DATABASE_NAME_INVALID", "database file name \"../a\" is not allowed"},
      {DatabaseError{"disk I/O error"}, "DATABASE_ERROR", "local database error: disk I/O error"},
      {UnsupportedParameter{0, "objects are not bindable"}, "UNSUPPORTED_PARAMETER",
       "unsupported bind parameter at index 0: objects are not bindable"},
      {SecretStoreUnavailable{"z"}, "SECRET_STORE_UNAVAILABLE", "the device's protected key store is unavailable: z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_error_code(c.error), c.code);
    EXPECT_EQ(command_error_text(c.error), c.message);
    // The expected message is escaped by dump_json itself, so the test fixes the key order and
    // field names, not the library's escaping rules.
    EXPECT_EQ(common::dump_json(command_error_json(c.error)),
              std::string("{\"code\":\"") + c.code + "\",\"message\":" + common::dump_json(common::json(c.message)) + "}");
  }
}

TEST(CommandError, PayloadsAreInsertedUnescaped) {
  // Quotes and braces in a payload appear raw in the text; only the JSON form escapes them.
  EXPECT_EQ(command_error_text(PrinterUnavailable{"a\"b", "c{}d"}), "printer \"a\"b\" could not be opened: c{}d");
}

}  // namespace
}  // namespace wendrilo::app
