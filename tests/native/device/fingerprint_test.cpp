// The fingerprint's input from the facts that can be read, its text against an
// outside digest tool, its cache, and this machine's own fingerprint.
#include "device/fingerprint.h"

#include <regex>

#include <gtest/gtest.h>

#include "../support/settled.h"
#include "app/module_errors.h"
#include "app/setup.h"
#include "device/digest.h"
#include "scratch.h"

namespace wendrilo::device {
namespace {

// MachineFacts with each fact set directly, so fingerprint_input and the cache can be driven
// without reading the machine.
struct FixedFacts final : MachineFacts {
  std::optional<std::string> guid;
  std::optional<std::uint32_t> serial;
  std::optional<ProcessorIdentity> cpu;

  std::optional<std::string> machine_guid() const override { return guid; }
  std::optional<std::uint32_t> volume_serial() const override { return serial; }
  std::optional<ProcessorIdentity> processor() const override { return cpu; }
};

TEST(FingerprintInput, JoinsThePresentFactsWithUnitSeparators) {
  const ProcessorIdentity xeon{"Xeon", "Family 6 Model 85 Stepping 7"};
  // The rule shown by the cases: the facts go in order as the guid, the serial as 8 uppercase hex
  // digits, and the processor as name|description, with each present one joined by 0x1F. A missing
  // half of the processor is written as empty, and no facts at all give nullopt.
  const struct {
    std::optional<std::string> guid;
    std::optional<std::uint32_t> serial;
    std::optional<ProcessorIdentity> cpu;
    std::optional<std::string> input;
  } cases[] = {
      {"g-1", 0xABCD, xeon, "g-1\x1F" "0000ABCD\x1FXeon|Family 6 Model 85 Stepping 7"},
      {std::nullopt, std::nullopt, xeon, "Xeon|Family 6 Model 85 Stepping 7"},
      {"g-1", std::nullopt, xeon, "g-1\x1FXeon|Family 6 Model 85 Stepping 7"},
      {std::nullopt, 0xFFFFFFFF, std::nullopt, "FFFFFFFF"},
      {std::nullopt, std::nullopt, ProcessorIdentity{std::nullopt, "Family 6"}, "|Family 6"},
      {std::nullopt, std::nullopt, ProcessorIdentity{"Xeon", std::nullopt}, "Xeon|"},
      {std::nullopt, std::nullopt, ProcessorIdentity{"", ""}, "|"},
      // A processor description with neither value counts as absent; an empty GUID does not.
      {"", 1, ProcessorIdentity{}, "\x1F" "00000001"},
      {std::nullopt, std::nullopt, ProcessorIdentity{}, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    FixedFacts facts;
    facts.guid = c.guid, facts.serial = c.serial, facts.cpu = c.cpu;
    EXPECT_EQ(fingerprint_input(facts), c.input) << c.input.value_or("<none>");
  }
}

TEST(FingerprintText, IsTheFirstTwelveBytesOfSha256) {
  testing::ScratchDir dir;
  // The input holds unit separators and multi-byte UTF-8, so the hash is checked over exactly
  // these bytes.
  const std::string input = "3d1219c7c4c5404aaa1f6d2a48adfda4\x1F" "0000ABCD\x1F" "\u0645\u0639\u0627\u0644\u062c|x";
  auto file = dir / "input";
  testing::write_bytes(file, bytes_of(input));
  // sha256sum prints lowercase hex first. Its first 24 digits are 12 bytes, which are upper-cased
  // and grouped 8-8-8 after the WDL- prefix.
  std::string digest = testing::run_tool("sha256sum " + file.string()).substr(0, 24);
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(fingerprint_text(input),
            "WDL-" + digest.substr(0, 8) + "-" + digest.substr(8, 8) + "-" + digest.substr(16, 8));
}

TEST(FingerprintCache, KeepsTheFirstSuccessAndRetriesAfterFailure) {
  FixedFacts facts;
  FingerprintCache cache;
  // With no fact present, the cache returns the unavailable error and keeps nothing, so the next
  // call reads the facts again.
  auto none = cache.get(facts);
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(app::command_error_text(app::command_error(none.error())),
            "hardware fingerprint unavailable: none of the machine GUID, volume serial or processor identity could "
            "be read");

  facts.serial = 0x1234;
  auto first = cache.get(facts);
  ASSERT_TRUE(first.has_value());
  // The serial 0x1234 alone gives the input 00001234, by the same rule as fingerprint_input.
  EXPECT_EQ(*first, fingerprint_text("00001234"));

  facts.guid = "a new machine";
  auto later = cache.get(facts);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(*later, *first);
}

TEST(HardwareFingerprint, ThisMachineHasAStableWellFormedOne) {
  auto text = hardware_fingerprint();
  ASSERT_TRUE(text.has_value()) << app::command_error_text(app::command_error(text.error()));
  EXPECT_TRUE(std::regex_match(*text, std::regex("^WDL-[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}$"))) << *text;
  // Read afresh from the machine, not from the process's cache.
  FingerprintCache fresh;
  auto again = fresh.get(system_machine_facts());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *text);

  shell::Builder builder;
  app::configure(builder);
  shell::headless::HeadlessShell shell(std::move(builder).build(app::shell_config()));
  // The shell command answers with the same text as the direct call.
  auto settled = wendrilo::testing::call(shell, "wendrilo_hardware_id");
  EXPECT_TRUE(settled.ok);
  EXPECT_EQ(settled.value, *text);
}

}  // namespace
}  // namespace wendrilo::device
