#include "shell/state_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace wendrilo::shell {
namespace {

template <int N>
struct Slot {
  int value;
};

// Each type finds its own value, however many were added before and after
// it; a second add of a type keeps the first value; a type never added finds none.
TEST(StateRegistry, EachTypeFindsItsOwnFirstValue) {
  StateRegistry states;
  EXPECT_FALSE(states.get<Slot<0>>());
  EXPECT_TRUE(states.manage(Slot<0>{10}));
  EXPECT_TRUE(states.manage(Slot<1>{11}));
  EXPECT_FALSE(states.manage(Slot<0>{90}));
  EXPECT_TRUE(states.manage(Slot<2>{12}));
  EXPECT_FALSE(states.manage(Slot<2>{92}));
  EXPECT_EQ(states.get<Slot<0>>()->value, 10);
  EXPECT_EQ(states.get<Slot<1>>()->value, 11);
  EXPECT_EQ(states.get<Slot<2>>()->value, 12);
  EXPECT_FALSE(states.get<Slot<3>>());
  // Every lookup hands out the one value, borrowed or shared.
  EXPECT_EQ(states.get<Slot<1>>(), states.get<Slot<1>>());
  EXPECT_EQ(states.borrow<Slot<1>>(), states.get<Slot<1>>().get());
  EXPECT_EQ(states.borrow<Slot<2>>()->value, 12);
  EXPECT_EQ(states.borrow<Slot<3>>(), nullptr);
}

// Lookups take no lock: adds of one type that race keep exactly one value,
// and a thread whose add has returned, kept or not, finds that value.
TEST(StateRegistry, RacingAddsKeepOneValueThatEveryAdderFinds) {
  constexpr int kThreads = 8;
  StateRegistry states;
  std::atomic<int> kept = 0;
  std::vector<int> found(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Other types go in alongside, so the list grows while it is walked.
      if (t % 2 == 0) states.manage(Slot<1>{t});
      if (states.manage(Slot<0>{t})) ++kept;
      auto value = states.get<Slot<0>>();
      found[t] = value ? value->value : -1;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(kept, 1);
  const int value = states.get<Slot<0>>()->value;
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(found[t], value) << t;
  EXPECT_TRUE(states.get<Slot<1>>());
}

}  // namespace
}  // namespace wendrilo::shell
