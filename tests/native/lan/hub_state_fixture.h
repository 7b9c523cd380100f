#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "../device/scratch.h"
#include "lan/hub/hub_state.h"

namespace wendrilo::lan::hub::testing {

namespace fs = std::filesystem;

// A monotonic clock moved by hand, a fixed wall clock and random bytes that
// come from a script first (then from a counter, so each draw differs).
struct FakeSources {
  std::mutex lock;
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  std::deque<std::vector<std::uint8_t>> scripted;
  std::uint8_t counter = 0;
  bool random_fails = false;

  void advance(std::chrono::seconds by) {
    std::lock_guard held(lock);
    now += by;
  }

  HubSources sources() {
    return HubSources{
        [this] {
          std::lock_guard held(lock);
          return now;
        },
        [] { return std::int64_t{1'760'000'000}; },
        [this](std::span<std::uint8_t> out) -> std::expected<void, std::string> {
          std::lock_guard held(lock);
          if (random_fails) return std::unexpected(std::string("no entropy"));
          if (!scripted.empty() && scripted.front().size() == out.size()) {
            std::memcpy(out.data(), scripted.front().data(), out.size());
            scripted.pop_front();
            return {};
          }
          for (auto& byte : out) byte = ++counter;
          return {};
        },
    };
  }
};

// A hub state over a relay buffer and pairings file in a throwaway directory.
class HubStateTest : public ::testing::Test {
 protected:
  HubStateTest() { state_ = make_state(); }

  std::unique_ptr<HubState> make_state() {
    auto buffer = open_relay_buffer(dir_ / "lan-hub.sqlite3");
    if (!buffer) {
      ADD_FAILURE() << buffer.error();
      std::abort();
    }
    prune_relay_buffer(*buffer);
    auto tokens = token_store_from(reload_proven_tokens(*buffer));
    auto state = std::make_unique<HubState>(std::move(*buffer), std::move(tokens), load_hub_pairings(dir_.path()),
                                            fake_.sources());
    state->pin = "4f:1a:00:ff:10:20:30:40:50:60:70:80:90:a0:b0:c0:d0:e0:f0:01:02:03:04:05:06:07:08:09:0a:0b:0c:0d";
    state->host = "TILL1";
    return state;
  }

  // Stops the hub and starts it again over the same files.
  void restart() {
    state_.reset();
    state_ = make_state();
  }

  fs::path pairings_file() const { return dir_ / "lan-hub-pairings.json"; }

  device::testing::ScratchDir dir_;
  FakeSources fake_;
  std::unique_ptr<HubState> state_;
};

}  // namespace wendrilo::lan::hub::testing
