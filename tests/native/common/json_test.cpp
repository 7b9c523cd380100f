#include "common/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace wendrilo::common;

TEST(Json, ParseReportsErrorsAsValues) {
  EXPECT_FALSE(parse_json("{\"a\":").has_value());
  EXPECT_FALSE(parse_json("not json").has_value());
  EXPECT_FALSE(parse_json("{} trailing").has_value());
  auto ok = parse_json<ordered_json>(R"({"b":1,"a":2})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(dump_json(*ok), R"({"b":1,"a":2})");
}

std::string nested(std::size_t levels, std::string_view open, std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += open;
  text += "1";
  for (std::size_t i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(Json, NestingDeeperThanTheLimitIsRefusedWhileReading) {
  const struct {
    std::string text;
    bool read;
  } cases[] = {
      {nested(64, "[", "]"), true},
      {nested(65, "[", "]"), false},
      {nested(32, "{\"a\":[", "]}"), true},
      {nested(33, "{\"a\":[", "]}"), false},
      {R"({"cmd":"x","args":)" + nested(100000, "[", "]") + "}", false},
      // Not closed: refused by depth before the end is reached.
      {std::string(100000, '['), false},
      {nested(60, "[[1],", "]"), true},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json<ordered_json>(c.text);
    EXPECT_EQ(parsed.has_value(), c.read) << c.text.substr(0, 40);
    if (!parsed) {
      EXPECT_EQ(parsed.error(), "invalid JSON: nested deeper than 64 levels");
    }
  }
}

TEST(Json, ValuesSortKeysByBytesAndRecordsKeepFieldOrder) {
  json value = {{"b", 1}, {"a", 2}, {"\xc3\xa9", 3}, {"Z", 4}};
  EXPECT_EQ(dump_json(value), "{\"Z\":4,\"a\":2,\"b\":1,\"\xc3\xa9\":3}");
  ordered_json record;
  record["z"] = 1;
  record["a"] = 2;
  EXPECT_EQ(dump_json(record), R"({"z":1,"a":2})");
}

TEST(Json, DumpReplacesInvalidUtf8) {
  json value = std::string("a\xff" "b");
  EXPECT_EQ(dump_json(value), "\"a\xef\xbf\xbd" "b\"");
}

TEST(Json, ByteArraysReadIntegersHoweverTheyWereBuilt) {
  using Bytes = std::vector<std::uint8_t>;
  const struct {
    ordered_json value;
    std::optional<Bytes> bytes;
    std::optional<std::size_t> bad_item;
  } cases[] = {
      {*parse_json<ordered_json>("[0,1,255]"), Bytes{0, 1, 255}, {}},
      // Built in code: signed and unsigned integers alike.
      {ordered_json::array({std::int64_t{7}, std::uint64_t{200}}), Bytes{7, 200}, {}},
      {ordered_json::array({std::int64_t{-1}}), {}, 0},
      {ordered_json::array({1, std::uint64_t{256}}), {}, 1},
      {ordered_json::array({1, 2, 1.0}), {}, 2},
      {ordered_json::array({"1"}), {}, 0},
      {ordered_json::array({true}), {}, 0},
      {ordered_json::array(), Bytes{}, {}},
      {ordered_json::object(), {}, {}},
  };
  for (const auto& c : cases) {
    auto read = bytes_from_json(c.value);
    EXPECT_EQ(read.has_value(), c.bytes.has_value()) << c.value.dump();
    if (read && c.bytes) EXPECT_EQ(*read, *c.bytes) << c.value.dump();
    if (!read) EXPECT_EQ(read.error().item, c.bad_item) << c.value.dump();
  }
}
