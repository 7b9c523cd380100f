/*
 * Derives the machine fingerprint: fingerprint_input joins whichever of the machine GUID, volume
 * serial and processor identity can be read, fingerprint_text hashes that into a WDL- code, and
 * FingerprintCache keeps the first text made so later calls skip the machine. hardware_fingerprint
 * is the process-wide entry point over the system's facts.
 */
#include "device/fingerprint.h"

#include <fmt/format.h>

#include "common/hex.h"
#include "device/digest.h"

namespace wendrilo::device {

namespace {

constexpr char kSeparator = '\x1F';

std::optional<std::string> processor_part(const MachineFacts& facts) {
  auto cpu = facts.processor();
  if (!cpu || (!cpu->name && !cpu->identifier)) return std::nullopt;
  // A processor with only a name gives "name|"; one with neither part is left out of the input.
  return cpu->name.value_or("") + "|" + cpu->identifier.value_or("");
}

}  // namespace

std::optional<std::string> fingerprint_input(const MachineFacts& facts) {
  std::optional<std::string> serial;
  // The serial becomes upper-case hex padded to eight digits, so 0x1A2B gives "00001A2B".
  if (auto number = facts.volume_serial()) serial = fmt::format("{:08X}", *number);
  std::optional<std::string> input;
  for (const auto& part : {facts.machine_guid(), serial, processor_part(facts)}) {
    if (!part) continue;
    if (input) {
      *input += kSeparator;
      *input += *part;
    } else {
      input = *part;
    }
  }
  return input;
}

std::string fingerprint_text(std::string_view input) {
  const Sha256 digest = sha256({bytes_of(input)});
  // Only 12 of the 32 digest bytes are shown, as three groups of four bytes.
  const std::span<const std::uint8_t> first(digest.data(), 12);
  return "WDL-" + common::hex_text(first.subspan(0, 4), common::HexLetters::upper) + '-' +
         common::hex_text(first.subspan(4, 4), common::HexLetters::upper) + '-' +
         common::hex_text(first.subspan(8, 4), common::HexLetters::upper);
}

FingerprintCache::~FingerprintCache() { delete cached_.load(); }

std::expected<std::string, DeviceError> FingerprintCache::get(const MachineFacts& facts) {
  // A failure is never cached, so the next call reads the machine again.
  if (const std::string* text = cached_.load(std::memory_order_acquire)) return *text;
  auto input = fingerprint_input(facts);
  if (!input) {
    return std::unexpected(errors::HardwareIdUnavailable{
        "none of the machine GUID, volume serial or processor identity could be read"});
  }
  std::string text = fingerprint_text(*input);
  // The first store wins; a racing caller's equal text is dropped.
  auto* fresh = new std::string(text);
  const std::string* expected = nullptr;
  if (!cached_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) delete fresh;
  return text;
}

std::expected<std::string, DeviceError> hardware_fingerprint() {
  static FingerprintCache cache;
  return cache.get(system_machine_facts());
}

}  // namespace wendrilo::device
