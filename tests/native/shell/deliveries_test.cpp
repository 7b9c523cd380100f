#include "shell/webkitgtk/deliveries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace wendrilo::shell::webkitgtk {
namespace {

using Wake = Deliveries::Wake;
using Trigger = Deliveries::Trigger;

Reply reply(std::uintptr_t n) { return reinterpret_cast<Reply>(n); }
std::string token(char digit) { return std::string(32, digit); }

// The answers of a message wait for its last call and then travel as its
// reply; a channel message goes at once, as a script under the page's token.
TEST(WindowDeliveries, AMessagesAnswersGoTogetherAsItsReply) {
  Deliveries deliveries;
  auto page = deliveries.page(token('a'));
  auto message = deliveries.open(page, 2, reply(7));
  EXPECT_EQ(deliveries.add(page, "[1,true,null]", message), Wake::soon);
  EXPECT_EQ(deliveries.add(page, "[2,false,\"no\"]", message), Wake::now);
  auto flush = deliveries.take(Trigger::now);
  ASSERT_EQ(flush.batches.size(), 1u);
  EXPECT_EQ(flush.batches[0].entries, "[[1,true,null],[2,false,\"no\"]]");
  EXPECT_EQ(flush.batches[0].reply, reply(7));
  EXPECT_TRUE(flush.released.empty());
  EXPECT_EQ(reply_text(flush.batches[0]), "[1,[[1,true,null],[2,false,\"no\"]]]");

  EXPECT_EQ(deliveries.add(page, "[4,{\"p\":1}]", nullptr), Wake::now);
  flush = deliveries.take(Trigger::now);
  ASSERT_EQ(flush.batches.size(), 1u);
  EXPECT_EQ(flush.batches[0].reply, nullptr);
  EXPECT_EQ(delivery_script(flush.batches[0]),
            "window.__WENDRILO_INTERNALS__.deliver(\"" + token('a') + "\",2,[[4,{\"p\":1}]]);");
}

// A fast answer beside a slow call goes when the hold ends, as a script; the
// slow one later with the reply, numbered after it.
TEST(WindowDeliveries, HeldAnswersGoWhenTheHoldEndsAndTheRestFollowInOrder) {
  Deliveries deliveries;
  auto page = deliveries.page(token('a'));
  auto message = deliveries.open(page, 2, reply(7));
  EXPECT_EQ(deliveries.add(page, "[1,true,1]", message), Wake::soon);
  auto early = deliveries.take(Trigger::soon);
  ASSERT_EQ(early.batches.size(), 1u);
  EXPECT_EQ(early.batches[0].entries, "[[1,true,1]]");
  EXPECT_EQ(early.batches[0].reply, nullptr);
  EXPECT_EQ(early.batches[0].number, 1u);

  EXPECT_EQ(deliveries.add(page, "[2,true,2]", message), Wake::now);
  auto late = deliveries.take(Trigger::now);
  ASSERT_EQ(late.batches.size(), 1u);
  EXPECT_EQ(late.batches[0].entries, "[[2,true,2]]");
  EXPECT_EQ(late.batches[0].reply, reply(7));
  EXPECT_EQ(late.batches[0].number, 2u);
  // The hold's own flush finds nothing and uses no number.
  EXPECT_TRUE(deliveries.take(Trigger::soon).batches.empty());
  EXPECT_EQ(deliveries.add(page, "[3,true,3]", nullptr), Wake::now);
  EXPECT_EQ(deliveries.take(Trigger::now).batches.at(0).number, 3u);
}

// A message that the page before sent as it went, arriving once the next page
// has started, is answered under its own token: the next page's batches are
// numbered from one whatever that message's answers took, and each goes with
// its own token whichever road it takes.
TEST(WindowDeliveries, AGonePagesLateMessageTakesNoNumberOfTheNextPage) {
  Deliveries deliveries;
  auto gone = deliveries.page(token('a'));
  auto before = deliveries.open(gone, 1, reply(1));
  deliveries.add(gone, "[7,true,0]", before);
  EXPECT_EQ(deliveries.take(Trigger::now).batches.at(0).number, 1u);

  auto next = deliveries.page(token('b'));
  auto late = deliveries.open(deliveries.page(token('a')), 1, reply(2));
  auto first = deliveries.open(next, 1, reply(3));
  deliveries.add(late->page, "[8,true,1]", late);
  deliveries.add(next, "[1,true,2]", first);
  deliveries.add(late->page, "[9,\"progress\"]", nullptr);
  auto flush = deliveries.take(Trigger::now);
  ASSERT_EQ(flush.batches.size(), 2u);
  EXPECT_EQ(flush.batches[0].token, token('a'));
  EXPECT_EQ(flush.batches[0].number, 2u);
  EXPECT_EQ(flush.batches[0].entries, "[[8,true,1],[9,\"progress\"]]");
  EXPECT_EQ(flush.batches[0].reply, reply(2));
  EXPECT_EQ(flush.batches[1].token, token('b'));
  EXPECT_EQ(flush.batches[1].number, 1u);
  EXPECT_EQ(flush.batches[1].entries, "[[1,true,2]]");
  EXPECT_EQ(flush.batches[1].reply, reply(3));
  EXPECT_TRUE(flush.released.empty());
}

// Whatever the road, every reply is settled once: used for its page's batch,
// or released empty when another reply of that page carries it.
TEST(WindowDeliveries, EveryReplyIsSettledOnce) {
  Deliveries deliveries;
  auto page = deliveries.page(token('a'));
  auto first = deliveries.open(page, 1, reply(2));
  auto second = deliveries.open(page, 1, reply(3));
  EXPECT_EQ(deliveries.add(page, "[1,true,1]", first), Wake::now);
  EXPECT_EQ(deliveries.add(page, "[2,true,2]", second), Wake::none);
  auto flush = deliveries.take(Trigger::now);
  ASSERT_EQ(flush.batches.size(), 1u);
  EXPECT_EQ(flush.batches[0].entries, "[[1,true,1],[2,true,2]]");
  EXPECT_EQ(flush.batches[0].reply, reply(2));
  EXPECT_EQ(flush.released, std::vector<Reply>{reply(3)});
}

// Only one flush of each kind is asked for at a time, and the flush of the
// other kind does not cancel a pending one.
TEST(WindowDeliveries, OneFlushOfEachKindIsPending) {
  Deliveries deliveries;
  auto page = deliveries.page(token('a'));
  auto message = deliveries.open(page, 3, reply(1));
  EXPECT_EQ(deliveries.add(page, "[1,true,1]", message), Wake::soon);
  EXPECT_EQ(deliveries.add(page, "[2,true,2]", message), Wake::none);
  EXPECT_EQ(deliveries.add(page, "[5,1]", nullptr), Wake::now);
  EXPECT_EQ(deliveries.take(Trigger::now).batches.at(0).entries, "[[1,true,1],[2,true,2],[5,1]]");
  // The last answer asks for a flush at once though the hold's is still on its way.
  EXPECT_EQ(deliveries.add(page, "[3,true,3]", message), Wake::now);
  EXPECT_EQ(deliveries.take(Trigger::now).batches.at(0).reply, reply(1));
  EXPECT_TRUE(deliveries.take(Trigger::soon).batches.empty());
}

// A token seen again is the same page and goes on with its numbers; the
// least recently seen is forgotten once more tokens came than are kept.
TEST(WindowDeliveries, TokensAreRememberedByLastUse) {
  Deliveries deliveries;
  auto live = deliveries.page(token('0'));
  deliveries.add(live, "[1,true,1]", nullptr);
  deliveries.take(Trigger::now);
  auto idle = deliveries.page(token('1'));
  for (std::size_t i = 2; i < Deliveries::kPagesKept; ++i) deliveries.page(token(static_cast<char>('0' + i)));
  EXPECT_EQ(deliveries.page(token('0')), live);
  deliveries.page(token('f'));
  EXPECT_EQ(deliveries.page(token('0')), live);
  EXPECT_EQ(live->last_number, 1u);
  EXPECT_NE(deliveries.page(token('1')), idle);
}

}  // namespace
}  // namespace wendrilo::shell::webkitgtk
