// The printing steps over a recording spooler: which printer, which calls in
// which order, and what each failure answers.
#include "device/printing.h"

#include <gtest/gtest.h>

#include "app/module_errors.h"
#include "recording_spooler.h"

namespace wendrilo::device {
namespace {

using testing::RecordingSpooler;
using Calls = std::vector<std::string>;

// Converts a DeviceError through the app's command-error layer, so every expectation below
// compares the text a caller of the command would see.
std::string message(const DeviceError& error) { return app::command_error_text(app::command_error(error)); }

// A requested name is trimmed and used when anything is left. Otherwise the spooler's default is
// trimmed the same way. When neither gives a name, the answer is NO_DEFAULT_PRINTER. The cases
// show that trimming also drops Unicode spaces, a trailing newline and trailing NULs (" Front
// \0\0", nine bytes, gives "Front"), and that an ill-formed byte in the default comes back as
// U+FFFD.
TEST(ChoosePrinter, TrimsTheNameOrFallsBackToTheDefault) {
  const struct {
    std::optional<std::string> requested;
    std::optional<std::string> default_name;
    std::optional<std::string> chosen;  // none: NO_DEFAULT_PRINTER
  } cases[] = {
      {"  Kitchen  ", std::nullopt, "Kitchen"},
      {"\u3000\u00A0Kitchen\u2003\n", std::nullopt, "Kitchen"},
      {"Bar Printer", "Front", "Bar Printer"},
      {"   ", "Front", "Front"},
      {std::nullopt, "Front", "Front"},
      {std::nullopt, std::string(" Front \0\0", 9), "Front"},
      {std::nullopt, "Fr\xFFont", "Fr\uFFFDont"},
      {std::nullopt, std::nullopt, std::nullopt},
      {"\t", std::nullopt, std::nullopt},
      {std::nullopt, std::string(" \0", 2), std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh spooler, so one case's default name cannot reach the next.
    RecordingSpooler spooler;
    spooler.default_name = c.default_name;
    auto chosen = choose_printer(spooler, c.requested);
    SCOPED_TRACE(c.requested.value_or("<none>") + " / " + c.default_name.value_or("<none>"));
    if (c.chosen) {
      ASSERT_TRUE(chosen.has_value()) << message(chosen.error());
      EXPECT_EQ(*chosen, *c.chosen);
    } else {
      ASSERT_FALSE(chosen.has_value());
      EXPECT_EQ(app::command_error_code(app::command_error(chosen.error())), "NO_DEFAULT_PRINTER");
    }
  }
}

// Each case makes one step fail with "boom", then checks both the message and the exact call log.
// A failed open logs only "open P" and no close, because no connection exists. Every later failure
// still closes. After a failed start_page or write, the page and document are still ended. A
// failed end_page goes straight to close without end_document.
TEST(PrintRawJob, EachFailureClosesWhatWasOpened) {
  const struct {
    const char* failing;
    Calls calls;
    std::string error;
  } cases[] = {
      {"open", {"open P"}, "printer \"P\" could not be opened: boom"},
      {"start_document", {"open P", "start_document Wendrilo receipt", "close"}, "printing to \"P\" failed: boom"},
      {"start_page",
       {"open P", "start_document Wendrilo receipt", "start_page", "end_page", "end_document", "close"},
       "printing to \"P\" failed: boom"},
      {"write",
       {"open P", "start_document Wendrilo receipt", "start_page", "write 5", "end_page", "end_document", "close"},
       "printing to \"P\" failed: boom"},
      {"end_page",
       {"open P", "start_document Wendrilo receipt", "start_page", "write 5", "end_page", "close"},
       "printing to \"P\" failed: boom"},
      {"end_document",
       {"open P", "start_document Wendrilo receipt", "start_page", "write 5", "end_page", "end_document", "close"},
       "printing to \"P\" failed: boom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    RecordingSpooler spooler;
    // Only the named step fails. Every other step uses the recording spooler's normal success
    // path.
    spooler.failures[c.failing] = "boom";
    // The log's "write 5" shows that kDrawerPulse is five bytes long.
    auto sent = print_raw_job(spooler, "P", kDrawerPulse);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(message(sent.error()), c.error);
    EXPECT_EQ(spooler.calls, c.calls);
  }
}

// write_counts sets how many bytes each write reports as taken, and the job writes the untaken
// tail again. Trace {100, 150, 50}: write 300 takes 100, write 200 takes 150, write 50 takes the
// rest. For {100, 0}, the second write takes nothing, and the job stops with "after 100 of 300
// bytes". Whatever happens, the page and document are ended and the connection closed.
TEST(PrintRawJob, PartialWritesContinueUntilTheSpoolerStops) {
  std::vector<std::uint8_t> payload(300);
  // Bytes count 0..255 and then wrap, so a tail resent from the wrong offset would show in
  // received.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i);
  const Calls prefix = {"open P", "start_document Wendrilo receipt", "start_page"};
  const struct {
    std::deque<std::size_t> counts;
    Calls writes;
    std::optional<std::string> error;
  } cases[] = {
      {{}, {"write 300"}, std::nullopt},
      {{100, 150, 50}, {"write 300", "write 200", "write 50"}, std::nullopt},
      {{100, 0},
       {"write 300", "write 200"},
       "printing to \"P\" failed: the spooler stopped accepting data after 100 of 300 bytes"},
      {{0}, {"write 300"}, "printing to \"P\" failed: the spooler stopped accepting data after 0 of 300 bytes"},
  };
  for (const auto& c : cases) {
    RecordingSpooler spooler;
    spooler.write_counts = c.counts;
    auto sent = print_raw_job(spooler, "P", payload);
    Calls expected = prefix;
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    // Each case's log ends the same way, stalled or not.
    expected.insert(expected.end(), {"end_page", "end_document", "close"});
    EXPECT_EQ(spooler.calls, expected);
    if (c.error) {
      ASSERT_FALSE(sent.has_value());
      EXPECT_EQ(message(sent.error()), *c.error);
    } else {
      ASSERT_TRUE(sent.has_value());
      // The result is the total byte count, and received equal to payload proves each retry
      // resumed at the right offset.
      EXPECT_EQ(*sent, 300u);
      EXPECT_EQ(spooler.received, payload);
    }
  }
}

// Empty names and the ill-formed UTF-8 name are dropped, a valid non-ASCII name is kept, and the
// order of the rest is unchanged.
TEST(ListPrinters, LeavesOutEmptyAndIllFormedNamesInOrder) {
  RecordingSpooler spooler;
  spooler.names = {"Kitchen", "", "Bad\xC3", "Front \u0645", "Bar"};
  auto names = list_printers(spooler);
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(*names, (std::vector<std::string>{"Kitchen", "Front \u0645", "Bar"}));

  // Reuses the same spooler, now made to fail the "list" step. The JSON carries the code first and
  // then the message.
  spooler.failures["list"] = "server down";
  auto failed = list_printers(spooler);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(app::command_error_json(app::command_error(failed.error())),
            (common::ordered_json{{"code", "PRINTER_ENUMERATION_FAILED"},
                                  {"message", "could not list printers: server down"}}));
}

}  // namespace
}  // namespace wendrilo::device
