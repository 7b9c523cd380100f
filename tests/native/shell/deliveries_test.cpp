#include "shell/webkitgtk/deliveries.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace wendrilo::shell::webkitgtk {
namespace {

using Wake = Deliveries::Wake;
using Trigger = Deliveries::Trigger;

Reply reply(std::uintptr_t n) { return reinterpret_cast<Reply>(n); }

// The answers of a message wait for its last call and then travel as its
// reply; a channel message goes at once.
TEST(WindowDeliveries, AMessagesAnswersGoTogetherAsItsReply) {
  Deliveries deliveries;
  auto message = deliveries.open(1, 2, reply(7));
  EXPECT_EQ(deliveries.add(1, "[1,true,null]", message), Wake::soon);
  EXPECT_EQ(deliveries.add(1, "[2,false,\"no\"]", message), Wake::now);
  auto batch = deliveries.take(1, Trigger::now);
  EXPECT_EQ(batch.entries, "[[1,true,null],[2,false,\"no\"]]");
  EXPECT_EQ(batch.reply, reply(7));
  EXPECT_TRUE(batch.released.empty());
  EXPECT_EQ(reply_text(batch), "[1,[[1,true,null],[2,false,\"no\"]]]");

  EXPECT_EQ(deliveries.add(1, "[4,{\"p\":1}]", nullptr), Wake::now);
  batch = deliveries.take(1, Trigger::now);
  EXPECT_EQ(batch.reply, nullptr);
  EXPECT_EQ(delivery_script(batch), "window.__WENDRILO_INTERNALS__.deliver(2,[[4,{\"p\":1}]]);");
}

// A fast answer beside a slow call goes when the hold ends, as a script; the
// slow one later with the reply, numbered after it.
TEST(WindowDeliveries, HeldAnswersGoWhenTheHoldEndsAndTheRestFollowInOrder) {
  Deliveries deliveries;
  auto message = deliveries.open(1, 2, reply(7));
  EXPECT_EQ(deliveries.add(1, "[1,true,1]", message), Wake::soon);
  auto early = deliveries.take(1, Trigger::soon);
  EXPECT_EQ(early.entries, "[[1,true,1]]");
  EXPECT_EQ(early.reply, nullptr);
  EXPECT_EQ(early.number, 1u);

  EXPECT_EQ(deliveries.add(1, "[2,true,2]", message), Wake::now);
  auto late = deliveries.take(1, Trigger::now);
  EXPECT_EQ(late.entries, "[[2,true,2]]");
  EXPECT_EQ(late.reply, reply(7));
  EXPECT_EQ(late.number, 2u);
}

// Whatever the road, every reply is settled once: used for the batch, or
// released empty when another message's reply carries it or its page has gone.
TEST(WindowDeliveries, EveryReplyIsSettledOnce) {
  Deliveries deliveries;
  auto gone = deliveries.open(1, 1, reply(1));
  auto first = deliveries.open(2, 1, reply(2));
  auto second = deliveries.open(2, 1, reply(3));
  EXPECT_EQ(deliveries.add(1, "[1,true,0]", gone), Wake::now);
  EXPECT_EQ(deliveries.add(2, "[1,true,1]", first), Wake::none);
  EXPECT_EQ(deliveries.add(2, "[2,true,2]", second), Wake::none);
  auto batch = deliveries.take(2, Trigger::now);
  EXPECT_EQ(batch.entries, "[[1,true,1],[2,true,2]]");
  EXPECT_EQ(batch.reply, reply(2));
  EXPECT_EQ(batch.released, (std::vector<Reply>{reply(1), reply(3)}));
  EXPECT_EQ(batch.number, 1u);

  // Nothing left for the page shown: the reply goes empty and no number is used.
  auto only_gone = deliveries.open(1, 1, reply(4));
  EXPECT_EQ(deliveries.add(1, "[3,true,3]", only_gone), Wake::now);
  batch = deliveries.take(2, Trigger::now);
  EXPECT_TRUE(batch.entries.empty());
  EXPECT_EQ(batch.reply, nullptr);
  EXPECT_EQ(batch.released, std::vector<Reply>{reply(4)});
  EXPECT_EQ(deliveries.add(2, "[4,true,4]", nullptr), Wake::now);
  EXPECT_EQ(deliveries.take(2, Trigger::now).number, 2u);
  // A new page counts from one again.
  EXPECT_EQ(deliveries.add(3, "[1,true,5]", nullptr), Wake::now);
  EXPECT_EQ(deliveries.take(3, Trigger::now).number, 1u);
}

// Only one flush of each kind is asked for at a time, and the flush of the
// other kind does not cancel a pending one.
TEST(WindowDeliveries, OneFlushOfEachKindIsPending) {
  Deliveries deliveries;
  auto message = deliveries.open(1, 3, reply(1));
  EXPECT_EQ(deliveries.add(1, "[1,true,1]", message), Wake::soon);
  EXPECT_EQ(deliveries.add(1, "[2,true,2]", message), Wake::none);
  EXPECT_EQ(deliveries.add(1, "[5,1]", nullptr), Wake::now);
  EXPECT_EQ(deliveries.take(1, Trigger::now).entries, "[[1,true,1],[2,true,2],[5,1]]");
  // The last answer asks for a flush at once though the hold's is still on its way.
  EXPECT_EQ(deliveries.add(1, "[3,true,3]", message), Wake::now);
  EXPECT_EQ(deliveries.take(1, Trigger::now).reply, reply(1));
  EXPECT_TRUE(deliveries.take(1, Trigger::soon).entries.empty());
}

}  // namespace
}  // namespace wendrilo::shell::webkitgtk
