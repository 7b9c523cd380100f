// The hub's control plane: settings, configure and the running hub it starts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "fake_cloud.h"
#include "launched_hub.h"
#include "lan/hub/control.h"

namespace wendrilo::lan::hub::testing {
namespace {

class ControlTest : public ::testing::Test {
 protected:
  std::string settings_file() {
    std::ifstream in(dir_ / "lan-hub-settings.json", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  device::testing::ScratchDir dir_;
  FakeCloud cloud_{[](const CloudSeen&) { return CloudAnswer{}; }};
  HubControl control_{HubBoot{dir_.path(), "device-1", std::nullopt}, cloud_.url()};
};

TEST_F(ControlTest, ConfigureSavesStartsAndStops) {
  const auto applied = control_.configure(true, " 127.0.0.1 ");
  ASSERT_EQ(applied["kind"], "applied") << applied.dump();
  EXPECT_EQ(settings_file(), "{\n  \"enabled\": true,\n  \"bind\": \"127.0.0.1\"\n}");
  const auto& view = applied["view"];
  EXPECT_EQ(view["listening"], true);
  EXPECT_EQ(view["port"], 7431);
  EXPECT_EQ(view["startError"], nullptr);
  EXPECT_EQ(run("curl -sk https://127.0.0.1:7431/api/lan/status"),
            R"({"hub":"wendrilo","port":7431,"serviceType":"_wendrilo._tcp.local."})");
  EXPECT_EQ(control_.status()["deviceUid"], hub_id_for("device-1"));

  // The same call again stops the hub and binds the same port anew.
  EXPECT_EQ(control_.configure(true, "127.0.0.1")["view"]["listening"], true);

  const auto stopped = control_.configure(false, "not an address");
  EXPECT_EQ(stopped["view"]["listening"], false);
  EXPECT_EQ(stopped["view"]["bind"], "not an address");
  EXPECT_EQ(stopped["view"]["port"], nullptr);
  EXPECT_EQ(control_.status(), nullptr);
  EXPECT_EQ(run("curl -sk -o /dev/null -w '%{http_code}' https://127.0.0.1:7431/api/lan/status"), "000");
}

TEST_F(ControlTest, RefusedAddressesChangeNothing) {
  ASSERT_EQ(control_.configure(false, std::nullopt)["kind"], "applied");
  const std::string before = settings_file();
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "lan_hub_interface_required"},  {"  ", "lan_hub_interface_required"},
      {"0.0.0.0", "lan_hub_interface_invalid"},      {"255.255.255.255", "lan_hub_interface_invalid"},
      {"239.1.2.3", "lan_hub_interface_invalid"},    {"127.0.0.01", "lan_hub_interface_invalid"},
      {"127.0.0.1:7431", "lan_hub_interface_invalid"}, {"203.0.113.9", "lan_hub_interface_unknown"},
  };
  for (const auto& [bind, code] : cases) {
    const auto refused = control_.configure(true, bind);
    EXPECT_EQ(refused["kind"], "refused") << bind.value_or("<none>");
    EXPECT_EQ(refused["code"], code) << bind.value_or("<none>");
  }
  EXPECT_EQ(settings_file(), before);
}

TEST_F(ControlTest, ConcurrentConfiguresLeaveFileAndHubAgreeing) {
  std::vector<std::thread> callers;
  for (int i = 0; i < 6; ++i) {
    callers.emplace_back([this, i] { control_.configure(i % 2 == 0, "127.0.0.1"); });
  }
  for (auto& caller : callers) caller.join();
  const bool saved_enabled = read_hub_settings(dir_.path()).enabled;
  EXPECT_EQ(control_.settings_view()["listening"], saved_enabled);
}

TEST(HubSettingsFile, AnythingWrongReadsAsDisabled) {
  device::testing::ScratchDir dir;
  const std::pair<std::string, bool> cases[] = {
      {R"({"enabled": true})", true},
      {R"({"enabled": "yes"})", false},
      {R"({"enabled": true, "enabled": true})", false},
      {R"({"enabled": true, "bind": 7})", false},
      {"{\"enabled\": true, \"bind\": \"\xff\"}", false},
      {R"([true])", false},
  };
  for (const auto& [text, enabled] : cases) {
    std::ofstream(dir / "lan-hub-settings.json", std::ios::trunc) << text;
    EXPECT_EQ(read_hub_settings(dir.path()).enabled, enabled) << text;
  }
}

TEST(HubId, TheFirst130BitsOfTheDigestInTheDeviceAlphabet) {
  // Computed apart with Python's hashlib.
  EXPECT_EQ(hub_id_for("01J0000000000000000000000"), "1HFSJX0V3PK677M0ZVPATF2930");
}

}  // namespace
}  // namespace wendrilo::lan::hub::testing
