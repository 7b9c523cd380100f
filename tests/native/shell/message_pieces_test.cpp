/*
 * Checks MessagePieces, which rebuilds messages the page splits into pieces. A piece starting with
 * < opens a message, + continues it and > ends it, while text with none of these marks is a whole
 * message passed on as it is. Each completed message goes to the callback given to add, and add
 * reports whether the text was held, whole, stray or dropped. clear forgets a half-joined message.
 */
#include "shell/message_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendrilo::shell {
namespace {

using Outcome = MessagePieces::Outcome;

struct Step {
  std::string sent;
  Outcome outcome = Outcome::held;
  bool new_page = false;  // instead of a message
};

// What the page sent, in order, and the whole messages the shell read from it.
TEST(MessagePieces, JoinsAMessagesPiecesUpToTheMost) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> read;
  } cases[] = {
      {"a message of one piece", {{"[1]", Outcome::whole}}, {"[1]"}},
      {"pieces joined", {{"<[1,"}, {"+2,"}, {">3]", Outcome::whole}}, {"[1,2,3]"}},
      {"exactly the most", {{"<[1,"}, {">234]", Outcome::whole}}, {"[1,234]"}},
      {"a whole message between pieces goes as it is",
       {{"<[1,"}, {"[7]", Outcome::whole}, {">2]", Outcome::whole}},
       {"[7]", "[1,2]"}},
      {"a first piece starts afresh", {{"<garbage"}, {"<[1,"}, {">2]", Outcome::whole}}, {"[1,2]"}},
      {"pieces with no first are stray",
       {{"+[1,", Outcome::stray}, {">2]", Outcome::stray}, {"[3]", Outcome::whole}},
       {"[3]"}},
      {"a new page forgets the last one's pieces",
       {{"<[1,"}, {"", Outcome::held, true}, {">2]", Outcome::stray}, {"[5]", Outcome::whole}},
       {"[5]"}},
      {"past the most: dropped with its last piece, and the next message whole",
       {{"<[1,2"}, {"+,3"}, {"+,4"}, {">]", Outcome::dropped}, {"[6]", Outcome::whole}},
       {"[6]"}},
      {"a piece past the most by itself", {{"<[1234567"}, {">]", Outcome::dropped}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit is 7 characters of joined text: "[1," plus "234]" fits exactly, while "[1,2,3,4]"
    // at 9 is dropped only when its last piece comes.
    MessagePieces pieces(7);
    std::vector<std::string> read;
    for (const Step& step : c.steps) {
      if (step.new_page) {
        // Stands for a new page loading.
        pieces.clear();
        continue;
      }
      EXPECT_EQ(pieces.add(step.sent, [&](std::string_view whole) { read.emplace_back(whole); }), step.outcome)
          << step.sent;
    }
    EXPECT_EQ(read, c.read);
  }
}

}  // namespace
}  // namespace wendrilo::shell
