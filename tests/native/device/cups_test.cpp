// The printing commands against a real print server: the private cupsd of the
// test fixture, whose raw queue delivers to a socket this test listens on.
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../support/settled.h"
#include "app/setup.h"
#include "device/printing.h"
#include "scratch.h"

namespace wendrilo::device {
namespace {

using common::ordered_json;

// Stands in for the printer: takes one connection and reads it to the end.
class PrinterSocket {
 public:
  // Listens on loopback at the port the fixture's raw queue sends to; SO_REUSEADDR lets each test
  // bind the same port again soon after the previous test closed it.
  explicit PrinterSocket(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The constructor does not throw; only a successful bind and listen set listening_, which
    // callers check through listening().
    listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0;
  }
  ~PrinterSocket() { ::close(fd_); }

  bool listening() const { return listening_; }

  // The bytes of the next job, or none when no job arrives in time.
  std::optional<std::vector<std::uint8_t>> receive() {
    if (!wait(fd_)) return std::nullopt;
    int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    ssize_t n = 0;
    while (wait(peer) && (n = ::read(peer, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    ::close(peer);
    // A read error, or a timeout after some bytes arrived, leaves n nonzero, so a partial job
    // counts as none.
    if (n != 0) return std::nullopt;
    return bytes;
  }

 private:
  static bool wait(int fd) {
    pollfd p{fd, POLLIN, 0};
    // 30000 ms timeout; poll returns 1 only when this one descriptor is readable, which for the
    // listening socket means a connection is waiting.
    return ::poll(&p, 1, 30000) == 1;
  }
  int fd_;
  bool listening_ = false;
};

class CupsPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture writes KEY=VALUE lines to an env file in the folder this variable names; without
    // it the tests are skipped, not failed.
    const char* state = std::getenv("WENDRILO_TEST_CUPSD");
    if (!state) GTEST_SKIP() << "needs the print server fixture; run through ctest";
    std::ifstream env(std::filesystem::path(state) / "env");
    for (std::string line; std::getline(env, line);) {
      // Lines without '=' are ignored; the value is everything after the first '='.
      auto eq = line.find('=');
      if (eq != std::string::npos) vars_[line.substr(0, eq)] = line.substr(eq + 1);
    }
    ASSERT_TRUE(vars_.contains("CUPS_SERVER")) << "the print server fixture did not start";
    queue_ = vars_["WENDRILO_TEST_QUEUE"];
    // Only the fixture's server, and no default printer from the user's or the system's settings.
    env_.set("CUPS_SERVER", vars_["CUPS_SERVER"]);
    env_.set("HOME", dir_.path());
    env_.set("CUPS_SERVERROOT", dir_.path());
    env_.unset("LPDEST");
    env_.unset("PRINTER");
    // A job left over by an earlier test must not reach this test's socket.
    testing::run_tool("cancel -a -h " + vars_["CUPS_SERVER"] + " " + queue_ + " 2>&1");
    printer_ = std::make_unique<PrinterSocket>(std::stoi(vars_["WENDRILO_TEST_LISTEN_PORT"]));
    ASSERT_TRUE(printer_->listening());
  }

  wendrilo::testing::Settled call(const std::string& command, ordered_json args) {
    return wendrilo::testing::call(shell_, command, std::move(args));
  }

  static shell::headless::HeadlessShell make_shell() {
    shell::Builder builder;
    app::configure(builder);
    return shell::headless::HeadlessShell(std::move(builder).build(app::shell_config()));
  }

  testing::ScratchDir dir_;
  testing::ScopedEnv env_;
  std::map<std::string, std::string> vars_;
  std::string queue_;
  std::unique_ptr<PrinterSocket> printer_;
  // Members are destroyed in reverse order, so the shell goes before the printer socket, the
  // restored environment and the scratch folder.
  shell::headless::HeadlessShell shell_ = make_shell();
};

TEST_F(CupsPrinting, DrawerPulseArrivesAsItsOwnFiveByteJob) {
  auto settled = call("wendrilo_open_drawer", {{"printerName", queue_}});
  ASSERT_TRUE(settled.ok) << settled.value.dump();
  // The command answers with the number of bytes sent, 5 here, and the job reaches the printer as
  // exactly these bytes.
  EXPECT_EQ(settled.value, 5);
  EXPECT_EQ(printer_->receive(), (std::vector<std::uint8_t>{0x1B, 0x70, 0x00, 0x19, 0xFA}));
}

TEST_F(CupsPrinting, RawBytesArriveUnchanged) {
  std::vector<std::uint8_t> payload;
  for (int round = 0; round < 3; ++round) {
    // Three rounds of all 256 byte values, the middle one descending, plus control bytes, so any
    // byte that was changed or dropped on the way would show.
    for (int b = 0; b < 256; ++b) payload.push_back(static_cast<std::uint8_t>(round == 1 ? 255 - b : b));
  }
  payload.insert(payload.end(), {0x00, 0x00, 0x0D, 0x0A, 0x0C, 0x1D, 0x56, 0x00, 0xFF});
  // The name is padded with spaces and a no-break space, yet the job reaches the queue, so both
  // kinds of whitespace are trimmed from the name.
  auto settled = call("wendrilo_print_raw", {{"printerName", "  " + queue_ + "\u00A0"}, {"data", payload}});
  ASSERT_TRUE(settled.ok) << settled.value.dump();
  EXPECT_EQ(settled.value, payload.size());
  EXPECT_EQ(printer_->receive(), payload);
}

TEST_F(CupsPrinting, WithoutANameTheDefaultDestinationPrints) {
  env_.set("LPDEST", queue_);
  // A null printerName counts as no name; the default destination then comes from LPDEST, which is
  // set to the test queue.
  auto settled = call("wendrilo_print_raw", {{"printerName", nullptr}, {"data", std::vector<std::uint8_t>{0x41, 0x42}}});
  ASSERT_TRUE(settled.ok) << settled.value.dump();
  EXPECT_EQ(printer_->receive(), (std::vector<std::uint8_t>{0x41, 0x42}));
}

TEST_F(CupsPrinting, TheQueueIsListed) {
  auto settled = call("wendrilo_list_printers", ordered_json::object());
  ASSERT_TRUE(settled.ok) << settled.value.dump();
  EXPECT_EQ(settled.value, ordered_json::array({queue_}));
}

TEST_F(CupsPrinting, RefusalsNameTheirCause) {
  const std::string no_default =
      "no printer is set up on this machine \u2014 choose one in Settings, or set a Windows default printer";
  // Each case gives the error code and the start of the message; only the prefix is checked
  // because the text after the colon may vary. An empty payload is refused with EMPTY_PAYLOAD even
  // for a queue that does not exist, so the payload is checked before any printer is opened. A
  // name of only spaces counts as no name.
  const struct {
    const char* command;
    const char* args;
    const char* code;
    std::string message_start;
  } cases[] = {
      {"wendrilo_print_raw", R"({"printerName":"no-such-queue","data":[1]})", "PRINTER_UNAVAILABLE",
       "printer \"no-such-queue\" could not be opened: "},
      {"wendrilo_open_drawer", R"({"printerName":" no-such-queue "})", "PRINTER_UNAVAILABLE",
       "printer \"no-such-queue\" could not be opened: "},
      {"wendrilo_print_raw", R"({"printerName":"no-such-queue","data":[]})", "EMPTY_PAYLOAD",
       "nothing to print: the payload was empty"},
      {"wendrilo_print_raw", R"({"data":[1]})", "NO_DEFAULT_PRINTER", no_default},
      {"wendrilo_open_drawer", R"({"printerName":"   "})", "NO_DEFAULT_PRINTER", no_default},
  };
  for (const auto& c : cases) {
    auto settled = call(c.command, ordered_json::parse(c.args));
    ASSERT_FALSE(settled.ok) << c.args;
    ASSERT_TRUE(settled.value.is_object()) << settled.value.dump();
    EXPECT_EQ(settled.value["code"], c.code) << c.args;
    EXPECT_TRUE(settled.value["message"].get<std::string>().starts_with(c.message_start)) << settled.value.dump();
  }
}

}  // namespace
}  // namespace wendrilo::device
