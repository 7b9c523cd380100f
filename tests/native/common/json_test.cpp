#include "common/json.h"

#include <gtest/gtest.h>

using namespace wendrilo::common;

TEST(Json, ParseReportsErrorsAsValues) {
  EXPECT_FALSE(parse_json("{\"a\":").has_value());
  EXPECT_FALSE(parse_json("not json").has_value());
  EXPECT_FALSE(parse_json("{} trailing").has_value());
  auto ok = parse_json<ordered_json>(R"({"b":1,"a":2})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(dump_json(*ok), R"({"b":1,"a":2})");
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
