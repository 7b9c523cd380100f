/*
 * Tests the JSON helpers. parse_json returns errors as values, reads lone surrogate escapes as
 * U+FFFD and refuses nesting past 64 levels. dump_json must match the library's compact dump with
 * invalid UTF-8 replaced. bytes_from_json turns an array of integers 0 to 255 into bytes and names
 * the first bad item. The json type sorts object keys, while ordered_json keeps insertion order.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace wendrilo::common;

TEST(Json, ParseReportsErrorsAsValues) {
  EXPECT_FALSE(parse_json("{\"a\":").has_value());
  EXPECT_FALSE(parse_json("not json").has_value());
  // Text after a complete value is refused, not ignored.
  EXPECT_FALSE(parse_json("{} trailing").has_value());
  auto ok = parse_json<ordered_json>(R"({"b":1,"a":2})");
  ASSERT_TRUE(ok);
  EXPECT_EQ(dump_json(*ok), R"({"b":1,"a":2})");
}

// A page writes a lone surrogate as its escape; the text is still read, the unit as U+FFFD.
TEST(Json, LoneSurrogateEscapesReadAsReplacementCharacters) {
  const std::string fffd = "\xef\xbf\xbd";
  // Each case gives the text and what element 0 reads as, or nullopt when the parse must fail. A
  // high surrogate followed by a valid pair gives one U+FFFD and then the paired character. A
  // reversed pair gives two U+FFFD.
  const struct {
    std::string_view text;
    std::optional<std::string> read;
  } cases[] = {
      {R"(["a\ud800b"])", "a" + fffd + "b"},
      {R"(["\uDC00"])", fffd},
      {R"(["\ud800\ud83d\ude00"])", fffd + "\xf0\x9f\x98\x80"},
      {R"(["\ud83d\ude00"])", "\xf0\x9f\x98\x80"},
      {R"(["\ude00\ud83d"])", fffd + fffd},
      {R"(["end\ud800"])", "end" + fffd},
      // An escaped backslash before "ud800" is text, not an escape.
      {R"(["\\ud800"])", "\\ud800"},
      {R"(["\"\ud800"])", "\"" + fffd},
      {R"(["\u00e9"])", "\xc3\xa9"},
      // A broken escape is still the reader's to refuse.
      {R"(["\ud80"])", std::nullopt},
      {R"(["\ud800\u12"])", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = parse_json(c.text);
    ASSERT_EQ(read.has_value(), c.read.has_value()) << c.text;
    if (read) EXPECT_EQ((*read)[0].get<std::string>(), *c.read) << c.text;
  }
  // The position of a later error is that of the text as written.
  const auto late = parse_json(R"({"a":"\ud800","b":})");
  ASSERT_FALSE(late);
  EXPECT_NE(late.error().find("at byte 19"), std::string::npos) << late.error();
  // Text with no lone surrogate escape needs no mending, and mend_lone_surrogates returns nullopt
  // for it.
  EXPECT_EQ(mend_lone_surrogates(R"({"a":"plain \u00e9"})"), std::nullopt);
}

// Builds levels copies of open, a 1, then levels copies of close; nested(2, "[", "]") gives [[1]].
std::string nested(std::size_t levels, std::string_view open, std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += open;
  text += "1";
  for (std::size_t i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(Json, NestingDeeperThanTheLimitIsRefusedWhileReading) {
  // The limit counts containers, not repeats of the pattern: each {"a":[ opens two levels, so 32
  // repeats reach exactly 64 and 33 reach 66.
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
  // The last case opens 60 outer arrays, each also holding a closed [1], so its depth is 61:
  // siblings that close do not add to the depth.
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
  // Keys are ordered by raw bytes: uppercase Z comes before lowercase, and the multi-byte key,
  // whose first byte is above 0x7F, comes last.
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

// The compact text is the library's own, byte for byte, whatever the value holds.
TEST(Json, DumpWritesTheLibrarysOwnText) {
  // The reference text: a compact dump (indent -1), non-ASCII left unescaped, and invalid UTF-8
  // replaced instead of thrown.
  const auto library = [](const ordered_json& v) { return v.dump(-1, ' ', false, ordered_json::error_handler_t::replace); };
  ordered_json record;
  record["name"] = "\xd9\x85\xd9\x86\xd8\xaa\xd8\xac";
  record["qty"] = 2.5;
  record["whole"] = 1.0;
  record["n"] = nullptr;
  record["ok"] = true;
  const ordered_json cases[] = {
      ordered_json::object(),
      ordered_json::array(),
      "",
      "plain",
      "quote \" and \\ backslash",
      std::string("tab\tnew\nline\x01\x1f\x7f"),
      std::string("cut \xd9"),
      std::string("\xed\xa0\x80 surrogate, \xc0\xaf overlong, \xf4\x90\x80\x80 beyond"),
      std::int64_t{-9223372036854775807 - 1},
      std::uint64_t{18446744073709551615u},
      0,
      -0.0,
      1e300,
      0.1,
      std::numeric_limits<double>::infinity(),
      ordered_json::binary({1, 2, 3}),
      ordered_json::array({record, ordered_json::array({1, "a\xff" "b", false}), ordered_json::object({{"\x01key", 1}})}),
  };
  for (const auto& value : cases) EXPECT_EQ(dump_json(value), library(value)) << library(value);

  // Random strings of the bytes that matter: ASCII, escapes, UTF-8 lead and trail bytes.
  const std::string alphabet = std::string("a\"\\\n\x01\x7f") + "\xc3\xa9\xd9\x85\xe2\x82\xac\xf0\x9f\x98\x80\x80\xbf\xff";
  // A fixed seed makes the 2000 random strings the same on each run, so a failure repeats.
  std::mt19937 random(7);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string text;
    // Each string has 0 to 11 characters drawn from the alphabet, so empty keys and cut-off UTF-8
    // sequences both occur.
    for (int i = static_cast<int>(random() % 12); i > 0; --i) text += alphabet[random() % alphabet.size()];
    const ordered_json value = ordered_json::object({{text, text}, {"list", ordered_json::array({text, trial})}});
    ASSERT_EQ(dump_json(value), library(value)) << testing::PrintToString(text);
  }
  // The same check for the key-sorting json type.
  const json sorted = {{"b", "\xd9\x85"}, {"a", {1, 2.5, nullptr}}};
  EXPECT_EQ(dump_json(sorted), sorted.dump(-1, ' ', false, json::error_handler_t::replace));
}

TEST(Json, ByteArraysReadIntegersHoweverTheyWereBuilt) {
  using Bytes = std::vector<std::uint8_t>;
  // bad_item is the index of the first item that is not an integer from 0 to 255. A whole float
  // such as 1.0 still counts as bad. An object is no array at all, so it fails with no item index.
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
