#include "shell/webkitgtk/page_message.h"

#include <gtest/gtest.h>

#include <string>

namespace wendrilo::shell::webkitgtk {
namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

TEST(PageMessage, TheTokenComesFirstAndTheCallsAfterIt) {
  const std::string text = kToken + R"({"id":1,"cmd":"c"})";
  auto read = read_page_message(text);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->token, kToken);
  EXPECT_EQ(read->calls, R"({"id":1,"cmd":"c"})");
  // What follows the token is the parser's to judge.
  EXPECT_EQ(read_page_message(kToken)->calls, "");
}

// Messages that no bridge script of a page wrote are refused before anything
// reads their calls.
TEST(PageMessage, AMessageWithoutAWholeTokenIsRefused) {
  const std::string calls = R"({"id":1,"cmd":"c"})";
  for (const std::string& text : {
           calls,                                       // no token at all
           std::string(),                               // nothing
           kToken.substr(0, 31),                        // one digit short
           kToken.substr(0, 31) + calls,                // one digit short, then calls
           "0123456789ABCDEF0123456789ABCDEF" + calls,  // upper case
           "0123456789abcdeg0123456789abcdef" + calls,  // not a hexadecimal digit
           std::string(1, '\0') + kToken.substr(1) + calls,
       }) {
    auto read = read_page_message(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), "the message does not begin with its page's token");
  }
}

}  // namespace
}  // namespace wendrilo::shell::webkitgtk
