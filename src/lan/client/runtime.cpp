#include "lan/client/runtime.h"

#include <pthread.h>

#include <string_view>
#include <system_error>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>

#include "common/fatal.h"

namespace wendrilo::lan::client {

namespace {

constexpr std::string_view kThreadName = "wendrilo-lan-client";
// Linux refuses longer names outright rather than cutting them.
constexpr std::size_t kKernelNameBytes = 15;

boost::asio::io_context* build_runtime() {
  auto* context = new boost::asio::io_context(1);
  try {
    std::thread([context] {
      const std::string name(kThreadName.substr(0, kKernelNameBytes));
      pthread_setname_np(pthread_self(), name.c_str());
      auto work = boost::asio::make_work_guard(*context);
      context->run();
    }).detach();
  } catch (const std::system_error&) {
    common::fatal("the LAN client runtime");
  }
  return context;
}

}  // namespace

boost::asio::io_context& lan_client_runtime() {
  // Never destroyed: work may still be in flight while the process exits.
  static boost::asio::io_context* const runtime = build_runtime();
  return *runtime;
}

}  // namespace wendrilo::lan::client
