/*
 * Tests how the hub picks a host name and which adapter addresses it offers. host_name_from strips
 * the chosen name to ASCII letters, digits and hyphens, cut at 48. It falls back only when the
 * first name is unset or not valid UTF-8, and ends at "wendrilo-hub" when nothing is left.
 * usable_interfaces filters, de-duplicates and sorts IPv4 addresses from an injected lister or
 * from the system.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "lan/hub/host_name.h"
#include "lan/hub/interfaces.h"

namespace wendrilo::lan::hub {
namespace {

using Family = AdapterAddress::Family;

TEST(HubHostName, KeepsAsciiLettersDigitsAndHyphenUpTo48) {
  struct Case {
    std::optional<std::string> computer;
    std::optional<std::string> fallback;
    std::string expected;
  };
  // "TILL_01.SHOP" loses "_" and "." to become TILL01SHOP. "a_b" plus 60 z's becomes "ab" plus the
  // first 46 z's, reaching the 48-character limit.
  const Case cases[] = {
      {"TILL_01.SHOP", std::nullopt, "TILL01SHOP"},
      {std::string(60, 'a'), std::nullopt, std::string(48, 'a')},
      {"a_b" + std::string(60, 'z'), std::nullopt, "ab" + std::string(46, 'z')},
      {"till-2", "other", "till-2"},
      {"متجر", "TILL9", "wendrilo-hub"},  // set but keeps nothing: the fallback is not consulted
      {"", "TILL9", "wendrilo-hub"},
      {std::string("\xff\xfe", 2), "TILL9", "TILL9"},  // not valid UTF-8: as if unset
      {std::nullopt, "TILL9", "TILL9"},
      {std::nullopt, std::nullopt, "wendrilo-hub"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host_name_from(c.computer, c.fallback), c.expected) << c.computer.value_or("(unset)");
  }
}

TEST(HubHostName, ReadsComputerNameFromTheEnvironment) {
  ::setenv("COMPUTERNAME", "متجر", 1);
  ::setenv("HOSTNAME", "TILL9", 1);
  EXPECT_EQ(host_name(), "wendrilo-hub");
  ::setenv("COMPUTERNAME", "TILL_01.SHOP", 1);
  EXPECT_EQ(host_name(), "TILL01SHOP");
  // Unset, the machine's own name stands in for it, before HOSTNAME.
  ::unsetenv("COMPUTERNAME");
  char machine[256] = {};
  // The buffer is zeroed and one byte is held back, so the name stays NUL-terminated even if it
  // fills the buffer.
  ASSERT_EQ(::gethostname(machine, sizeof machine - 1), 0);
  EXPECT_EQ(host_name(), host_name_from(std::string(machine), std::nullopt));
  ::unsetenv("HOSTNAME");
}

AddressLister adapters(std::vector<AdapterAddress> listed) {
  // Each call of the lister returns the same fixed list.
  return [listed] { return std::expected<std::vector<AdapterAddress>, std::string>(listed); };
}

TEST(HubInterfaces, ListsUsableIpv4InTextOrderOnceEach) {
  const auto entries = usable_interfaces(adapters({
      {"eth0", Family::ipv4, "192.168.1.3"},
      {"wlan0", Family::ipv4, "10.0.0.7"},
      {"eth1", Family::ipv4, "192.168.1.20"},
      {"auto", Family::ipv4, "169.254.10.1"},
      {"lo", Family::ipv4, "127.0.0.1"},
      {"eth0", Family::ipv6, "fe80::1"},
      {"bridge", Family::ipv4, "10.0.0.7"},
  }));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].address, "10.0.0.7");
  EXPECT_EQ(entries[0].name, "wlan0");  // the adapter listed first keeps the address
  EXPECT_EQ(entries[1].address, "192.168.1.20");
  EXPECT_EQ(entries[2].address, "192.168.1.3");
  EXPECT_EQ(common::dump_json(interface_json(entries[1])), R"({"name":"eth1","address":"192.168.1.20"})");
}

TEST(HubInterfaces, NoneForOnlyLoopbackLinkLocalOrAFailedListing) {
  EXPECT_TRUE(usable_interfaces(adapters({{"auto", Family::ipv4, "169.254.10.1"}, {"lo", Family::ipv4, "127.0.0.1"}}))
                  .empty());
  // A lister that fails gives an empty list, not an error.
  EXPECT_TRUE(usable_interfaces([] {
                return std::expected<std::vector<AdapterAddress>, std::string>(std::unexpected("no adapters"));
              }).empty());
}

// Runs against the real adapters: loopback must be among the listed addresses but never among the
// usable ones.
TEST(HubInterfaces, TheSystemListsItsLoopbackInStandardForm) {
  auto listed = system_addresses();
  ASSERT_TRUE(listed.has_value()) << listed.error();
  EXPECT_TRUE(std::ranges::any_of(*listed, [](const AdapterAddress& a) { return a.text == "127.0.0.1"; }));
  for (const auto& entry : usable_interfaces()) EXPECT_FALSE(entry.address.starts_with("127."));
}

}  // namespace
}  // namespace wendrilo::lan::hub
