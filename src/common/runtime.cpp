#include "common/runtime.h"

#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace wendrilo::common {

namespace {

boost::asio::thread_pool& shared_pool() {
  // Never destroyed: tasks may still run while the process exits.
  static auto* pool = new boost::asio::thread_pool(std::max(1u, std::thread::hardware_concurrency()));
  return *pool;
}

}  // namespace

void spawn(Task task) {
  boost::asio::post(shared_pool(), std::move(task));
}

}  // namespace wendrilo::common
