#include "common/runtime.h"

#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace wendrilo::common {

namespace {

// Never destroyed: tasks may still run while the process exits.
boost::asio::thread_pool& pool(std::size_t workers) { return *new boost::asio::thread_pool(workers); }

boost::asio::thread_pool& lane_pool(Lane lane) {
  static auto& shared = pool(std::max(1u, std::thread::hardware_concurrency()));
  // A pool of one worker runs what is posted to it in the order it was posted.
  static auto& database = pool(1);
  static auto& device = pool(2);
  switch (lane) {
    case Lane::database: return database;
    case Lane::device: return device;
    case Lane::shared: break;
  }
  return shared;
}

}  // namespace

void spawn(Lane lane, Task task) { boost::asio::post(lane_pool(lane), std::move(task)); }

void spawn(Task task) { spawn(Lane::shared, std::move(task)); }

}  // namespace wendrilo::common
