#include "shell/script_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace wendrilo::shell {
namespace {

// What one take runs for the page; nothing when the page is given no script.
std::optional<std::string> take(ScriptQueue& queue, std::uint64_t page) {
  std::optional<std::string> ran;
  queue.take(page, [&](std::string_view script) { ran = std::string(script); });
  return ran;
}

auto writes(std::string text) {
  return [text](std::string& out) { out += text; };
}

// Scripts reach the page taking them in the order they came, each guarded;
// those of any other page are dropped, wherever they lie among its own.
TEST(ScriptQueue, APageRunsItsOwnScriptsInOrder) {
  const struct {
    std::vector<std::pair<std::uint64_t, std::string>> added;
    std::uint64_t page;
    std::optional<std::string> runs;
  } cases[] = {
      {{{1, "a()"}}, 1, "try{a()}catch(_){}"},
      {{{1, "a()"}, {1, "b()"}}, 1, "try{a()}catch(_){}try{b()}catch(_){}"},
      {{{1, "a()"}, {2, "b()"}, {2, "c()"}, {1, "d()"}, {2, "e()"}}, 2,
       "try{b()}catch(_){}try{c()}catch(_){}try{e()}catch(_){}"},
      {{{1, "a()"}, {2, "b()"}}, 1, "try{a()}catch(_){}"},
      {{{1, "a()"}}, 2, std::nullopt},
      {{}, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << ", " << c.added.size() << " added");
    ScriptQueue queue;
    for (const auto& [page, script] : c.added) queue.add(page, writes(script));
    EXPECT_EQ(take(queue, c.page), c.runs);
    // A take empties the queue, whatever it ran.
    EXPECT_EQ(take(queue, c.page), std::nullopt);
  }
}

// Only the first script after a take wakes the main loop; the rest wait with it.
TEST(ScriptQueue, OnlyTheFirstScriptSinceATakeWakesTheTaker) {
  ScriptQueue queue;
  EXPECT_TRUE(queue.add(1, writes("a()")));
  EXPECT_FALSE(queue.add(1, writes("b()")));
  EXPECT_FALSE(queue.add(2, writes("c()")));
  EXPECT_EQ(take(queue, 1), "try{a()}catch(_){}try{b()}catch(_){}");
  EXPECT_TRUE(queue.add(1, writes("d()")));
  EXPECT_EQ(take(queue, 1), "try{d()}catch(_){}");
}

// A script whose writing fails leaves none of its text behind, so the page never
// runs half a script, and the queue it found empty is still empty.
TEST(ScriptQueue, AFailedWriteLeavesNothingBehind) {
  ScriptQueue queue;
  const auto fails = [](std::string& out) {
    out += "settle(1, true, [";
    throw std::runtime_error("out of room");
  };
  EXPECT_THROW(queue.add(1, fails), std::runtime_error);
  EXPECT_TRUE(queue.add(1, writes("a()")));
  EXPECT_THROW(queue.add(1, fails), std::runtime_error);
  EXPECT_THROW(queue.add(2, fails), std::runtime_error);
  EXPECT_FALSE(queue.add(1, writes("b()")));
  EXPECT_EQ(take(queue, 1), "try{a()}catch(_){}try{b()}catch(_){}");
}

// A take whose run throws leaves nothing of what it took for the next one.
TEST(ScriptQueue, ATakeThatThrowsLeavesNothingForTheNext) {
  ScriptQueue queue;
  queue.add(1, writes("a()"));
  EXPECT_THROW(queue.take(1, [](std::string_view) { throw std::runtime_error("page gone"); }), std::runtime_error);
  EXPECT_TRUE(queue.add(1, writes("b()")));
  EXPECT_EQ(take(queue, 1), "try{b()}catch(_){}");
}

// The pieces one take runs, in order.
std::vector<std::string> pieces(ScriptQueue& queue, std::uint64_t page) {
  std::vector<std::string> ran;
  queue.take(page, [&](std::string_view piece) { ran.emplace_back(piece); });
  return ran;
}

TEST(CrossingSize, CountsBytesOfASCIIAndTwoAUnitOtherwise) {
  const struct {
    std::string text;
    std::size_t size;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xC3\xA9", 2},                 // é: one unit
      {"a\xD9\x85\xD8\xB1", 6},         // a and two Arabic letters: three units
      {"a\xF0\x9F\x98\x80", 6},         // a and an emoji, a surrogate pair: three units
  };
  for (const auto& c : cases) EXPECT_EQ(crossing_size(c.text), c.size) << c.text;
}

// Scripts cross in pieces within the budget, whole scripts each and in order;
// one text not ASCII makes its piece count two bytes a unit; a script past the
// budget goes alone.
TEST(ScriptQueue, ScriptsCrossInPiecesWithinTheBudget) {
  // "try{a()}catch(_){}" is 18 units.
  const std::string arabic = "\xD9\x85()";  // 3 units, so its guarded script is 18 units too
  const std::string large(40, 'x');
  const struct {
    const char* name;
    std::vector<std::pair<std::uint64_t, std::string>> added;
    std::vector<std::string> pieces;
  } cases[] = {
      {"two fit, the third waits", {{1, "a()"}, {1, "b()"}, {1, "c()"}},
       {"try{a()}catch(_){}try{b()}catch(_){}", "try{c()}catch(_){}"}},
      {"not ASCII counts double", {{1, arabic}, {1, "b()"}},
       {"try{" + arabic + "}catch(_){}", "try{b()}catch(_){}"}},
      {"a large script alone", {{1, "a()"}, {1, large}, {1, "b()"}},
       {"try{a()}catch(_){}", "try{" + large + "}catch(_){}", "try{b()}catch(_){}"}},
      {"another page's scripts dropped among them", {{2, "x()"}, {1, "a()"}, {2, "y()"}, {1, "b()"}, {1, "c()"}},
       {"try{a()}catch(_){}try{b()}catch(_){}", "try{c()}catch(_){}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptQueue queue(40);
    for (const auto& [page, script] : c.added) queue.add(page, writes(script));
    EXPECT_EQ(pieces(queue, 1), c.pieces);
  }
}

}  // namespace
}  // namespace wendrilo::shell
