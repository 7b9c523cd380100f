#include "lan/hub/pairing_control.h"

#include <fmt/format.h>

#include "lan/client/pin_digits.h"

namespace wendrilo::lan::hub {

namespace {

constexpr auto kWindowLength = std::chrono::seconds(300);

}  // namespace

std::string pairing_code(const std::uint8_t (&random)[4]) {
  const std::uint32_t number = (std::uint32_t{random[0]} << 24) | (std::uint32_t{random[1]} << 16) |
                               (std::uint32_t{random[2]} << 8) | std::uint32_t{random[3]};
  return fmt::format("{:08}", number % 100'000'000u);
}

std::optional<PairingOpened> open_pairing_window(HubState& state) {
  std::string code;
  {
    std::lock_guard held(state.pairings.lock);
    const auto now = state.sources.monotonic();
    std::uint8_t random[4];
    if (!state.sources.random(random)) return std::nullopt;
    code = pairing_code(random);
    state.pairings.value.window = PairingWindow{now + kWindowLength, device::sha256({device::bytes_of(code)}), 0};
  }
  return PairingOpened{std::move(code), static_cast<int>(kWindowLength.count()), state.pin,
                       client::pin_digits(state.pin).value_or(""), state.host};
}

common::ordered_json pairing_opened_json(const PairingOpened& opened) {
  common::ordered_json out;
  out["code"] = opened.code;
  out["expiresInSeconds"] = opened.expires_in_seconds;
  out["fingerprint"] = opened.fingerprint;
  out["pinDigits"] = opened.pin_digits;
  out["hubName"] = opened.hub_name;
  return out;
}

bool pairing_open(HubState& state) {
  std::lock_guard held(state.pairings.lock);
  const auto& deadline = state.pairings.value.window.deadline;
  return deadline && state.sources.monotonic() < *deadline;
}

std::size_t revoke_pairing(HubState& state, std::string_view device_uid) {
  std::lock_guard held(state.pairings.lock);
  return revoke_device(state.pairings.value, device_uid);
}

}  // namespace wendrilo::lan::hub
