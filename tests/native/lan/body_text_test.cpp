/*
 * Tests how the LAN client turns response bodies into text. charset_parameter takes the charset
 * out of a Content-Type value, and encoding_for_label maps a label to an encoding entry. body_text
 * turns raw bytes, plus an optional Content-Type, into UTF-8 text. Each test walks a table of
 * inputs and expected results. One test also opens an ICU converter for every encoding entry that
 * names one, so every listed name must be found in ICU's data.
 */
#include "lan/client/body_text.h"

#include <unicode/ucnv.h>

#include <gtest/gtest.h>

#include "lan/client/encoding_labels.h"

namespace wendrilo::lan::client {
namespace {

// The parameter name is matched in any case, and a quoted value is unescaped. The first charset
// with a value wins, an unquoted empty value is skipped but a quoted empty one is kept, and a
// space before '=' or a malformed type/subtype gives no charset.
TEST(BodyText, TheCharsetParameterIsReadAsAMimeTypeParameter) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"text/plain; charset=windows-1256", "windows-1256"},
      {" text/plain;CHARSET=\"CP1256\" ", "CP1256"},
      {"text/plain; charset=\"a\\\"b\" ; x=y", "a\"b"},
      {"text/plain; format=flowed; charset=koi8-r", "koi8-r"},
      {"text/plain; charset=koi8-r; charset=utf-8", "koi8-r"},
      {"text/plain; charset=; charset=koi8-r", "koi8-r"},
      {"text/plain; charset=\"\"", ""},
      {"text/plain; charset", std::nullopt},
      {"text/plain; charset =koi8-r", std::nullopt},
      {"text/plain", std::nullopt},
      {"text", std::nullopt},
      {"/plain; charset=koi8-r", std::nullopt},
      {"text/; charset=koi8-r", std::nullopt},
      {"te xt/plain; charset=koi8-r", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [content_type, charset] : cases) EXPECT_EQ(charset_parameter(content_type), charset) << content_type;
}

// Surrounding spaces and tabs are trimmed but a vertical tab is not, so "utf-8\v" has no encoding.
// Several labels share one name, as "latin1" gives "windows-1252", and "hz-gb-2312" names the
// "replacement" encoding.
TEST(BodyText, LabelsNameTheirEncodingWhateverTheirCaseAndSurroundingSpace) {
  const std::pair<std::string, std::optional<std::string_view>> cases[] = {
      {" Windows-1256\t", "windows-1256"},
      {"unicode-1-1-utf-8", "UTF-8"},
      {"latin1", "windows-1252"},
      {"ISO-8859-9", "windows-1254"},
      {"iso-8859-16", "ISO-8859-16"},
      {"utf-16", "UTF-16LE"},
      {"sjis", "Shift_JIS"},
      {"hz-gb-2312", "replacement"},
      {"klingon", std::nullopt},
      {"utf-8\v", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [label, name] : cases) {
    auto encoding = encoding_for_label(label);
    EXPECT_EQ(encoding ? std::optional(encoding->name) : std::nullopt, name) << label;
  }
}

// Entries with an empty icu field have no converter and are skipped. Any other name that ucnv_open
// cannot find fails with ICU's error name.
TEST(BodyText, EveryEncodingWithAConverterFindsItInIcusData) {
  for (const auto& encoding : every_encoding()) {
    if (encoding.icu.empty()) continue;
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(std::string(encoding.icu).c_str(), &error);
    EXPECT_FALSE(U_FAILURE(error)) << encoding.name << ": " << u_errorName(error);
    ucnv_close(converter);
  }
}

// A byte order mark decides the encoding before any label. An unknown label decodes like no
// content type at all, "utf-16" means little-endian, and bytes that cannot be decoded, including a
// trailing odd byte or a cut multibyte sequence, become U+FFFD.
TEST(BodyText, DecodedByTheLabelAByteOrderMarkFirst) {
  struct Case {
    const char* name;
    std::optional<std::string> content_type;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"no content type", std::nullopt, "ال", "ال"},
      {"windows-1256", "text/plain; charset=windows-1256", "\xC7\xE1", "ال"},
      {"an unknown label", "text/plain; charset=klingon", "ال", "ال"},
      {"a UTF-8 mark beats the label", "text/plain; charset=windows-1256", "\xEF\xBB\xBFال", "ال"},
      {"a UTF-16BE mark beats the label", "text/plain; charset=windows-1256", std::string("\xFE\xFF\x00\x41\x06\x27", 6),
       "Aا"},
      {"a UTF-16LE mark", std::nullopt, std::string("\xFF\xFE\x41\x00", 4), "A"},
      {"utf-16 is little-endian", "text/plain; charset=utf-16", std::string("\x41\x00\x27\x06", 4), "Aا"},
      {"utf-16be", "text/plain; charset=utf-16be", "\x06\x27", "ا"},
      {"an odd byte at the end", "text/plain; charset=utf-16le", std::string("\x41\x00\x42", 3), "A\uFFFD"},
      {"a lone surrogate", "text/plain; charset=utf-16le", std::string("\x00\xD8\x41\x00", 4), "\uFFFDA"},
      {"malformed UTF-8", std::nullopt, "a\xF0\x9F\x98z\xFF", "a\uFFFDz\uFFFD"},
      {"Shift_JIS", "text/plain; charset=shift_jis", "\x82\xA0", "あ"},
      {"Shift_JIS cut off", "text/plain; charset=shift_jis", "a\x82", "a\uFFFD"},
      {"ISO-2022-JP", "text/plain; charset=iso-2022-jp", "\x1B$B\x24\x22\x1B(B!", "あ!"},
      {"gb18030", "text/plain; charset=gb18030", "\x81\x30\x81\x30", "\u0080"},
      {"Big5", "text/plain; charset=big5", "\xA4\x40", "一"},
      {"EUC-KR", "text/plain; charset=euc-kr", "\xB0\xA1", "가"},
      {"KOI8-R", "text/plain; charset=koi8-r", "\xC1", "а"},
      {"a byte ISO-8859-3 leaves out", "text/plain; charset=iso-8859-3", "a\xA5", "a\uFFFD"},
      {"ISO-8859-16", "text/plain; charset=iso-8859-16", "a\xAA\xDE\xA4", "aȘȚ€"},
      {"x-user-defined", "text/plain; charset=x-user-defined", "a\x80\xFF", "a\uF780\uF7FF"},
      {"replacement", "text/plain; charset=iso-2022-kr", "abc", "\uFFFD"},
      {"replacement of nothing", "text/plain; charset=iso-2022-kr", "", ""},
  };
  for (const auto& c : cases) {
    // The view points into the case's own string, which outlives the call.
    const auto content_type = c.content_type ? std::optional<std::string_view>(*c.content_type) : std::nullopt;
    EXPECT_EQ(body_text(c.bytes, content_type), c.text) << c.name;
  }
}

// 3 << 20 is 3,145,728 input bytes, each expected as a two-byte UTF-8 letter, so about 6 MiB of
// output. Stopping anywhere short of the end shows up as a shorter result.
TEST(BodyText, ALongBodyIsDecodedWhole) {
  const std::size_t count = 3 << 20;
  std::string expected;
  for (std::size_t i = 0; i < count; ++i) expected += "ا";
  EXPECT_EQ(body_text(std::string(count, '\xC7'), "text/plain; charset=windows-1256"), expected);
}

}  // namespace
}  // namespace wendrilo::lan::client
