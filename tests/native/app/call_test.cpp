// Argument and state decoding on a table of test commands, as the page calls them.
#include <array>

#include <gtest/gtest.h>

#include "../support/settled.h"
#include "app/dispatch.h"
#include "shell/builder.h"

namespace wendrilo::app {
namespace {

using common::ordered_json;
using testing::call;

// The managed state type: the last test registers Counter{41} with manage, and test_state reads
// it.
struct Counter {
  int value;
};

// When required fails, the call has already been rejected with the shell's text (as the cases
// below show), so the handler only returns without settling.
void echo_text(Call& c) {
  auto sql = c.required<std::string>("sql");
  if (!sql) return;
  c.settle(respond_text(*sql));
}

void optional_printer(Call& c) {
  auto printer = c.optional<std::string>("printerName");
  if (!printer) return;
  c.settle(respond_text(printer->value_or("<none>")));
}

// Arguments are decoded in order and the first failure stops the handler, so {"data":[0,256],...}
// reports data, never port. For example, [0,255] has size 2, and 2 + 7431 = 7433.
void bytes_and_port(Call& c) {
  auto data = c.required<std::vector<std::uint8_t>>("data");
  if (!data) return;
  auto port = c.required<std::uint16_t>("port");
  if (!port) return;
  c.settle(respond_count(data->size() + *port));
}

void needs_state(Call& c) {
  // Fails when no Counter was registered with manage, rejecting with the "state not managed" text.
  auto counter = c.state<Counter>("state");
  if (!counter) return;
  c.settle(respond_count(static_cast<std::uint64_t>(counter->value)));
}

// Command names mapped to handlers; dispatch looks each call's name up in this table.
constexpr std::array<Command, 4> kTable{{
    {"test_echo", echo_text},
    {"test_printer", optional_printer},
    {"test_bytes", bytes_and_port},
    {"test_state", needs_state},
}};

// Builds a shell with no managed state, so test_state is always refused here.
shell::headless::HeadlessShell make_shell() {
  shell::Builder builder;
  builder.invoke_handler([](const shell::AppHandle& app, shell::Invoke& inv) { return dispatch(kTable, app, inv); });
  return shell::headless::HeadlessShell(std::move(builder).build(shell::Config{}));
}

// Unknown keys such as "extra" are ignored, and null arguments read like an object missing the
// key.
TEST(CallDecoding, RejectionsCarryTheShellTexts) {
  auto shell = make_shell();
  const struct {
    const char* command;
    const char* args;
    bool ok;
    ordered_json value;
  } cases[] = {
      {"test_echo", R"({"sql":"SELECT 1","extra":true})", true, "SELECT 1"},
      {"test_echo", R"({})", false,
       "invalid args `sql` for command `test_echo`: command test_echo missing required key sql"},
      {"test_echo", R"(null)", false,
       "invalid args `sql` for command `test_echo`: command test_echo missing required key sql"},
      {"test_echo", R"({"sql":null})", false, "invalid args `sql` for command `test_echo`: invalid type: null, expected a string"},
      {"test_echo", R"({"sql":3})", false,
       "invalid args `sql` for command `test_echo`: invalid type: integer `3`, expected a string"},
      {"test_printer", R"({})", true, "<none>"},
      {"test_printer", R"({"printerName":null})", true, "<none>"},
      {"test_printer", R"({"printerName":"P1"})", true, "P1"},
      {"test_printer", R"({"printerName":false})", false,
       "invalid args `printerName` for command `test_printer`: invalid type: boolean `false`, expected a string"},
      {"test_bytes", R"({"data":[0,255],"port":7431})", true, 7433},
      {"test_bytes", R"({"data":[0,256],"port":1})", false,
       "invalid args `data` for command `test_bytes`: invalid value: integer `256`, expected u8"},
      {"test_bytes", R"({"data":"AAA=","port":1})", false,
       "invalid args `data` for command `test_bytes`: invalid type: string \"AAA=\", expected a sequence"},
      {"test_bytes", R"({"data":[],"port":65536})", false,
       "invalid args `port` for command `test_bytes`: invalid value: integer `65536`, expected u16"},
      {"test_state", R"({})", false,
       "state not managed for field `state` on command `test_state`. You must call `.manage()` before using this "
       "command"},
  };
  for (const auto& c : cases) {
    // Each case is parsed from its JSON text and sent as the page would.
    auto settled = call(shell, c.command, ordered_json::parse(c.args));
    EXPECT_EQ(settled.ok, c.ok) << c.command << " " << c.args;
    EXPECT_EQ(settled.value, c.value) << c.command << " " << c.args;
  }
}

TEST(CallDecoding, BytesPayloadIsRefusedForKeyedArguments) {
  auto shell = make_shell();
  // A raw byte payload carries no keys, so a command reading a keyed argument refuses it.
  auto settled = testing::start_call(shell, "test_echo", std::vector<std::uint8_t>{1, 2}).get();
  EXPECT_FALSE(settled.ok);
  EXPECT_EQ(settled.value,
            "invalid args `sql` for command `test_echo`: command test_echo expected a value for key sql but the IPC "
            "call used a bytes payload");
}

TEST(CallDecoding, RegisteredStateIsHandedToTheCommand) {
  shell::Builder builder;
  // Registering Counter{41} before the handler makes test_state answer 41.
  builder.manage(Counter{41}).invoke_handler(
      [](const shell::AppHandle& app, shell::Invoke& inv) { return dispatch(kTable, app, inv); });
  shell::headless::HeadlessShell shell(std::move(builder).build(shell::Config{}));
  auto settled = call(shell, "test_state");
  EXPECT_TRUE(settled.ok);
  EXPECT_EQ(settled.value, 41);
}

}  // namespace
}  // namespace wendrilo::app
