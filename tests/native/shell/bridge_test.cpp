#include "shell/bridge.h"

#include <gtest/gtest.h>

namespace wendrilo::shell {
namespace {

using common::ordered_json;

TEST(Bridge, CallsAsThePagePostsThem) {
  auto json_call = parse_bridge_call(R"({"id":7,"cmd":"wendrilo_db_open","headers":{},"args":{"filename":"a"}})");
  ASSERT_TRUE(json_call);
  EXPECT_EQ(json_call->id, 7u);
  EXPECT_EQ(json_call->command, "wendrilo_db_open");
  EXPECT_EQ(std::get<ordered_json>(json_call->body), (ordered_json{{"filename", "a"}}));

  // A bytes payload keeps its parameters in the headers.
  auto bytes_call = parse_bridge_call(
      R"({"id":8,"cmd":"plugin:fs|write_file","headers":{"path":"%2Ftmp%2Fa","options":"{}"},"bytes":[0,255,7]})");
  ASSERT_TRUE(bytes_call);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes_call->body), (std::vector<std::uint8_t>{0, 255, 7}));
  EXPECT_EQ(bytes_call->headers.at("path"), "%2Ftmp%2Fa");

  auto bare = parse_bridge_call(R"({"id":9,"cmd":"x"})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(std::get<ordered_json>(bare->body), ordered_json::object());
}

TEST(Bridge, MalformedCallsAreRefused) {
  for (const char* message : {"not json", R"({"cmd":"x"})", R"({"id":-1,"cmd":"x"})", R"({"id":1,"cmd":3})",
                              R"({"id":1,"cmd":"x","bytes":[256]})", R"({"id":1,"cmd":"x","bytes":"ab"})"}) {
    EXPECT_FALSE(parse_bridge_call(message)) << message;
  }
}

TEST(Bridge, AnswersSettleTheirIdWithTheJsonValue) {
  EXPECT_EQ(settle_script(3, false, "Command x not found"),
            R"(window.__WENDRILO_INTERNALS__.settle(3, false, "Command x not found");)");
  // Text that would end a script or a string stays inside the JSON string.
  EXPECT_EQ(settle_script(4, true, ordered_json{{"a", "\"</script>\u2028"}}),
            "window.__WENDRILO_INTERNALS__.settle(4, true, {\"a\":\"\\\"</script>\u2028\"});");
}

TEST(Bridge, ChannelMessagesGoToThePagesChannelOfThatId) {
  EXPECT_EQ(channel_script(7, ordered_json{{"event", "Progress"}, {"data", {{"chunkLength", 65536}}}}),
            R"(window.__WENDRILO_CHANNELS__?.[7]?.({"event":"Progress","data":{"chunkLength":65536}});)");
}

}  // namespace
}  // namespace wendrilo::shell
