// Slow work of one kind never starves the others: probes to a hub that never
// finishes the handshake wait on the LAN runtime, an endless statement holds
// only the database lane until its time limit, and every other command answers.
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "lan_shell.h"
#include "tls_fixture.h"

namespace wendrilo::lan::client {
namespace {

using common::ordered_json;
using wendrilo::testing::Settled;

class SlowWork : public testing::LanCommands {
 protected:
  SlowWork() : LanCommands(std::chrono::seconds(2)) {}

  std::future<Settled> start(const std::string& command, ordered_json args = ordered_json::object()) {
    return wendrilo::testing::start_call(*shell_, command, std::move(args));
  }
  static bool settled(std::future<Settled>& call) {
    return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
};

TEST_F(SlowWork, HungProbesAndAnEndlessSelectLeaveTheOtherCommandsAnswering) {
  ASSERT_TRUE(call("wendrilo_db_open", {{"filename", "shop.sqlite3"}}).ok);
  // The kernel completes each connection; nothing ever answers the hello.
  const auto silent = testing::loopback_listener(16);
  std::vector<std::future<Settled>> probes;
  for (int i = 0; i < 8; ++i) probes.push_back(start("wendrilo_lan_probe", {{"host", "127.0.0.1"}, {"port", silent.port}}));
  auto endless = start("wendrilo_db_select",
                       {{"sql", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"},
                        {"params", ordered_json::array()}});
  auto second = start("wendrilo_db_select", {{"sql", "SELECT 2 AS two"}, {"params", ordered_json::array()}});

  // Answered while every probe still waits for its handshake.
  const Settled id = call("wendrilo_hardware_id");
  EXPECT_TRUE(id.ok) << id.value.dump();
  for (auto& probe : probes) EXPECT_FALSE(settled(probe));
  EXPECT_TRUE(call("wendrilo_lan_paired").ok);

  // The second statement answers once the endless one has been stopped.
  const Settled after = second.get();
  EXPECT_TRUE(settled(endless));
  EXPECT_EQ(endless.get().value["message"],
            "local database error: the statement ran longer than the limit of 2 s and was stopped");
  ASSERT_TRUE(after.ok) << after.value.dump();
  EXPECT_EQ(after.value, ordered_json::parse(R"([{"two":2}])"));

  for (auto& probe : probes) EXPECT_EQ(probe.get().value["code"], "lan_hub_unreachable");
  ::close(silent.fd);
}

}  // namespace
}  // namespace wendrilo::lan::client
