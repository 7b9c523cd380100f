// Slow work of one kind never starves the others: probes and fetches to a hub
// that never finishes the handshake wait on the LAN runtime, an endless statement holds
// only the database lane until its time limit, and every other command answers.
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "common/hex.h"
#include "lan/client/lan_client.h"
#include "lan/client/pairing_store.h"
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
  // Fetches to a pairing there wait the same way.
  const auto key = testing::new_key();
  auto sealed = shell_->handle().state<LanClient>()->sealer().seal(std::vector<std::uint8_t>{'c'});
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(save_pairings(file().parent_path(), {Stored{"127.0.0.1", silent.port, testing::pin_of(key.get()), "Silent",
                                                          "D1", common::hex_text(*sealed, common::HexLetters::lower), 1}}));
  std::vector<std::future<Settled>> fetches;
  for (int i = 0; i < 8; ++i) {
    fetches.push_back(start("wendrilo_lan_fetch", {{"host", "127.0.0.1"},
                                                   {"port", silent.port},
                                                   {"method", "GET"},
                                                   {"path", "/api/sync/pull"},
                                                   {"headers", ordered_json::array()}}));
  }
  auto endless = start("wendrilo_db_select",
                       {{"sql", "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"},
                        {"params", ordered_json::array()}});
  auto second = start("wendrilo_db_select", {{"sql", "SELECT 2 AS two"}, {"params", ordered_json::array()}});

  // Answered while every probe still waits for its handshake.
  const Settled id = call("wendrilo_hardware_id");
  EXPECT_TRUE(id.ok) << id.value.dump();
  for (auto& probe : probes) EXPECT_FALSE(settled(probe));
  for (auto& fetch : fetches) EXPECT_FALSE(settled(fetch));
  EXPECT_TRUE(call("wendrilo_lan_paired").ok);

  // The second statement answers once the endless one has been stopped.
  const Settled after = second.get();
  EXPECT_TRUE(settled(endless));
  EXPECT_EQ(endless.get().value["message"],
            "local database error: the statement ran longer than the limit of 2 s and was stopped");
  ASSERT_TRUE(after.ok) << after.value.dump();
  EXPECT_EQ(after.value, ordered_json::parse(R"([{"two":2}])"));

  for (auto& probe : probes) EXPECT_EQ(probe.get().value["code"], "lan_hub_unreachable");
  for (auto& fetch : fetches) EXPECT_EQ(fetch.get().value["hubName"], "Silent");
  ::close(silent.fd);
}

}  // namespace
}  // namespace wendrilo::lan::client
