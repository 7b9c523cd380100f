#pragma once

#include <expected>
#include <type_traits>
#include <utility>

#include "app/command_error.h"
#include "device/device_error.h"
#include "replica/replica_error.h"

namespace wendrilo::app {

// The modules' own errors as the page sees them.
CommandError command_error(const replica::ReplicaError& error);
CommandError command_error(const device::DeviceError& error);

// A module's result with its error turned into the command's.
template <class T, class E>
[[gnu::hot]] std::expected<T, CommandError> command_result(std::expected<T, E> result) {
  if (!result) return std::unexpected(command_error(result.error()));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace wendrilo::app
