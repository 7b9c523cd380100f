#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "device/credential_sealer.h"

namespace wendrilo::lan::client {

// The LAN client's app-lifetime state: where "lan-client.json" lives, the sealer
// of its credentials, and the lock that serialises every read-modify-write of
// the file in this process. The lock is never held across network I/O.
class LanClient {
 public:
  // An empty data directory puts the file in the working directory.
  LanClient(std::filesystem::path data_dir, std::unique_ptr<const device::CredentialSealer> sealer)
      : data_dir_(std::move(data_dir)), sealer_(std::move(sealer)) {}
  // Moved only into the state registry, before any command can reach it.
  LanClient(LanClient&& other) noexcept : data_dir_(std::move(other.data_dir_)), sealer_(std::move(other.sealer_)) {}

  const std::filesystem::path& data_dir() const { return data_dir_; }
  const device::CredentialSealer& sealer() const { return *sealer_; }

  // Runs the work under the file lock; a caller waits for it on its own thread.
  template <class Work>
  decltype(auto) with_file(Work&& work) {
    std::lock_guard lock(file_lock_);
    return std::forward<Work>(work)();
  }

 private:
  std::filesystem::path data_dir_;
  std::unique_ptr<const device::CredentialSealer> sealer_;
  std::mutex file_lock_;
};

}  // namespace wendrilo::lan::client
