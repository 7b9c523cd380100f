#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../device/scratch.h"
#include "fake_cloud.h"
#include "lan/hub/launch.h"

namespace wendrilo::lan::hub::testing {

inline constexpr const char* kHubId = "0123456789ABCDEFGHJKMNPQRS";

// The output of a shell command.
inline std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
  ::pclose(pipe);
  return out;
}

// A hub serving on 127.0.0.1 (a free port) over files in a throwaway
// directory, with a scripted cloud behind it.
class LaunchedHubTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  void start(ServerLimits limits = {}, bool with_web = false) {
    HubConfig config;
    config.cloud_url = cloud_.url() + "//";
    config.database = dir_ / "lan-hub.sqlite3";
    config.hub_id = kHubId;
    config.bind = "127.0.0.1";
    config.port = 0;
    config.advertise = false;
    config.limits = limits;
    if (with_web) config.web_root = dir_ / "web";
    auto hub = launch_hub(config);
    ASSERT_TRUE(hub) << hub.error().text();
    hub_ = std::move(*hub);
  }

  std::string origin() const { return "https://127.0.0.1:" + std::to_string(hub_->port()); }

  // The whole answer, head and body, of a curl call with the given options.
  std::string curl(const std::string& options, const std::string& path) {
    return run("curl -sk -i --max-time 10 " + options + " '" + origin() + path + "'");
  }

  device::testing::ScratchDir dir_;
  FakeCloud cloud_{[](const CloudSeen&) { return CloudAnswer{}; }};
  std::unique_ptr<RunningHub> hub_;
};

}  // namespace wendrilo::lan::hub::testing
