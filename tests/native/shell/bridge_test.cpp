#include "shell/bridge.h"

#include <gtest/gtest.h>

namespace wendrilo::shell {
namespace {

using common::ordered_json;

// The one call of a message that must hold exactly one well-formed call.
BridgeCall only_call(std::string_view message) {
  auto calls = parse_bridge_message(message);
  if (calls.size() != 1 || !calls.front()) {
    ADD_FAILURE() << "not one call: " << message;
    return {};
  }
  return std::move(*calls.front());
}

// The ids of the unreadable calls of a message, in order; 0 for one without an id.
std::vector<std::uint64_t> unreadable_ids(std::string_view message) {
  std::vector<std::uint64_t> ids;
  for (const auto& call : parse_bridge_message(message)) {
    if (!call) ids.push_back(call.error().id.value_or(0));
  }
  return ids;
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(Bridge, CallsAsThePagePostsThem) {
  auto json_call = only_call(R"({"id":7,"cmd":"wendrilo_db_open","headers":{},"args":{"filename":"a"}})");
  EXPECT_EQ(json_call.id, 7u);
  EXPECT_EQ(json_call.command, "wendrilo_db_open");
  EXPECT_EQ(std::get<ordered_json>(json_call.body), (ordered_json{{"filename", "a"}}));

  // A bytes payload keeps its parameters in the headers.
  auto bytes_call =
      only_call(R"({"id":8,"cmd":"plugin:fs|write_file","headers":{"path":"%2Ftmp%2Fa","options":"{}"},"bytes":[0,255,7]})");
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(bytes_call.body), (std::vector<std::uint8_t>{0, 255, 7}));
  EXPECT_EQ(bytes_call.headers.at("path"), "%2Ftmp%2Fa");

  auto bare = only_call(R"({"id":9,"cmd":"x"})");
  EXPECT_EQ(std::get<ordered_json>(bare.body), ordered_json::object());
}

TEST(Bridge, AMalformedCallIsAnsweredByItsIdWhenThatReads) {
  const struct {
    std::string message;
    std::vector<std::uint64_t> ids;
  } cases[] = {
      {R"({"id":1,"cmd":3})", {1}},
      {R"({"id":1,"cmd":"x","bytes":[256]})", {1}},
      {R"({"id":1,"cmd":"x","bytes":"ab"})", {1}},
      {R"({"cmd":"x"})", {0}},
      {R"({"id":-1,"cmd":"x"})", {0}},
      {"7", {0}},
      {R"("text")", {0}},
      {"null", {0}},
      {"not json", {0}},
      // Too deep to be read: the ids written before the depth are still found.
      {R"({"id":5,"cmd":"x","args":{"a":)" + nested(100000) + "}}", {5}},
      {R"([{"id":5,"cmd":"x","args":{}},{"id":6,"cmd":"x","args":)" + nested(65) + "}]", {5, 6}},
      // Cut short: reading stops there.
      {R"([{"id":7,"cmd":"x","args":{"sql":"SEL)", {7}},
      // Only a call's own id counts, not one inside its arguments or a nested batch.
      {R"({"cmd":"x","args":{"id":8,"a":)" + nested(100) + "}}", {0}},
      {"[[{\"id\":9}]," + nested(100) + "]", {0}},
      {nested(100000), {0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unreadable_ids(c.message), c.ids) << c.message.substr(0, 80);
  }
  const auto calls = parse_bridge_message(R"({"id":5,"cmd":"x","args":)" + nested(65) + "}");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(unreadable_call_text(calls.front().error()),
            "the bridge could not read this call: invalid JSON: nested deeper than 64 levels");
}

TEST(Bridge, ABatchIsTakenApartCallByCall) {
  auto calls = parse_bridge_message(
      R"([{"id":1,"cmd":"wendrilo_db_exec","args":{"sql":"BEGIN IMMEDIATE"}},)"
      R"( {"id":2,"cmd":"x","bytes":[300]}, [{"id":3,"cmd":"nested"}], {"id":3,"cmd":"wendrilo_db_run","args":{}},)"
      R"( {"id":4,"cmd":"plugin:fs|write_file","headers":{"path":"p"},"bytes":[1]}])");
  // In the order the page made them; a malformed element (bad bytes, a nested
  // batch) is refused alone.
  const struct {
    bool ok;
    std::uint64_t id;
    const char* command;
  } expected[] = {{true, 1, "wendrilo_db_exec"}, {false, 0, ""}, {false, 0, ""}, {true, 3, "wendrilo_db_run"},
                  {true, 4, "plugin:fs|write_file"}};
  ASSERT_EQ(calls.size(), std::size(expected));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto& call = calls[i];
    ASSERT_EQ(call.has_value(), expected[i].ok) << i;
    if (!call) continue;
    EXPECT_EQ(call->id, expected[i].id);
    EXPECT_EQ(call->command, expected[i].command);
  }
  EXPECT_EQ(std::get<ordered_json>(calls[0]->body), (ordered_json{{"sql", "BEGIN IMMEDIATE"}}));
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(calls[4]->body), (std::vector<std::uint8_t>{1}));

  EXPECT_TRUE(parse_bridge_message("[]").empty());
}

// A sale's batch with a text cut inside a surrogate pair: every call is still read, so none waits forever
// for an answer that cannot come; the cut unit reads as U+FFFD.
TEST(Bridge, ALoneSurrogateLeavesEveryCallOfTheBatchReadable) {
  auto calls = parse_bridge_message(
      R"([{"id":1,"cmd":"wendrilo_db_exec","args":{"sql":"BEGIN IMMEDIATE"}},)"
      R"x( {"id":2,"cmd":"wendrilo_db_run","args":{"sql":"INSERT INTO t VALUES (?)","params":["cut \udc01"]}},)x"
      R"( {"id":3,"cmd":"wendrilo_db_exec","args":{"sql":"COMMIT"}}])");
  ASSERT_EQ(calls.size(), 3u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_TRUE(calls[i].has_value()) << i;
    EXPECT_EQ(calls[i]->id, i + 1);
  }
}

TEST(Bridge, AnswersSettleTheirIdWithTheJsonValue) {
  EXPECT_EQ(settle_script(3, false, "Command x not found"),
            R"(window.__WENDRILO_INTERNALS__.settle(3, false, "Command x not found");)");
  // Text that would end a script or a string stays inside the JSON string.
  EXPECT_EQ(settle_script(4, true, ordered_json{{"a", "\"</script>\u2028"}}),
            "window.__WENDRILO_INTERNALS__.settle(4, true, {\"a\":\"\\\"</script>\u2028\"});");
}

// A value a command wrote as text reaches the page as that text; a channel
// that takes no text (the headless shell's callers) gets it read back, once.
TEST(Bridge, AnswersWrittenAsTextSettleOnce) {
  // Appended after what the buffer already holds, which stays as it was.
  std::string scripts = "try{";
  append_resolve_written_script(scripts, 5, R"([{"a":1}])");
  EXPECT_EQ(scripts, R"(try{window.__WENDRILO_INTERNALS__.settle(5, true, [{"a":1}]);)");
  append_resolve_written_script(scripts, 18446744073709551615u, "7");
  EXPECT_EQ(scripts, R"(try{window.__WENDRILO_INTERNALS__.settle(5, true, [{"a":1}]);)"
                     R"(window.__WENDRILO_INTERNALS__.settle(18446744073709551615, true, 7);)");
  std::vector<std::string> texts;
  std::vector<ordered_json> values;
  Responder with_text([&](bool, ordered_json value) { values.push_back(std::move(value)); },
                      [&](std::string_view json) { texts.emplace_back(json); });
  with_text.resolve_written(R"([{"a":1}])");
  Responder without_text([&](bool ok, ordered_json value) {
    EXPECT_TRUE(ok);
    values.push_back(std::move(value));
  });
  without_text.resolve_written(R"([{"b":2.5,"a":"x"}])");
  EXPECT_TRUE(with_text.settled() && without_text.settled());
  EXPECT_EQ(texts, std::vector<std::string>{R"([{"a":1}])"});
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(common::dump_json(values[0]), R"([{"b":2.5,"a":"x"}])");
}

TEST(Bridge, ChannelMessagesGoToThePagesChannelOfThatId) {
  EXPECT_EQ(channel_script(7, ordered_json{{"event", "Progress"}, {"data", {{"chunkLength", 65536}}}}),
            R"(window.__WENDRILO_CHANNELS__?.[7]?.({"event":"Progress","data":{"chunkLength":65536}});)");
}

}  // namespace
}  // namespace wendrilo::shell
