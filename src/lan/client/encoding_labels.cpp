/*
 * Maps a charset label to an Encoding, using the label list of the WHATWG Encoding Standard. Each
 * Encoding pairs the name the client compares against with the ICU converter that reads its bytes,
 * and for several of them the two differ. kLabels ties each label to one encoding.
 * encoding_for_label trims and lower-cases a label and looks it up there, and every_encoding
 * exposes the full set, including the UTF-8, UTF-16, replacement, user-defined and ISO-8859-16
 * entries from the encodings namespace.
 */
#include "lan/client/encoding_labels.h"

#include <array>
#include <string>

#include "lan/client/ascii_text.h"

namespace wendrilo::lan::client {

namespace {

using namespace encodings;

// IBM866 is opened under ICU's name ibm-866; the labels 866, cp866, csibm866 and ibm866 all lead
// here.
constexpr Encoding kIbm866{"IBM866", "ibm-866"};
constexpr Encoding kIso8859_2{"ISO-8859-2", "ISO-8859-2"};
constexpr Encoding kIso8859_3{"ISO-8859-3", "ISO-8859-3"};
constexpr Encoding kIso8859_4{"ISO-8859-4", "ISO-8859-4"};
constexpr Encoding kIso8859_5{"ISO-8859-5", "ISO-8859-5"};
constexpr Encoding kIso8859_6{"ISO-8859-6", "ISO-8859-6"};
constexpr Encoding kIso8859_7{"ISO-8859-7", "ISO-8859-7"};
constexpr Encoding kIso8859_8{"ISO-8859-8", "ISO-8859-8"};
// The logical-order variant decodes byte for byte like the visual one.
constexpr Encoding kIso8859_8I{"ISO-8859-8-I", "ISO-8859-8"};
// There is no ISO-8859-11 entry: the labels iso-8859-11 and tis-620 lead to windows-874 below
// instead.
constexpr Encoding kIso8859_10{"ISO-8859-10", "ISO-8859-10"};
constexpr Encoding kIso8859_13{"ISO-8859-13", "ISO-8859-13"};
constexpr Encoding kIso8859_14{"ISO-8859-14", "ISO-8859-14"};
constexpr Encoding kIso8859_15{"ISO-8859-15", "ISO-8859-15"};
// Besides its own labels, KOI8-U also takes koi8-ru.
constexpr Encoding kKoi8R{"KOI8-R", "KOI8-R"};
constexpr Encoding kKoi8U{"KOI8-U", "KOI8-U"};
// macintosh takes mac, csmacintosh and x-mac-roman as labels.
constexpr Encoding kMacintosh{"macintosh", "macintosh"};
constexpr Encoding kWindows874{"windows-874", "windows-874"};
constexpr Encoding kWindows1250{"windows-1250", "windows-1250"};
constexpr Encoding kWindows1251{"windows-1251", "windows-1251"};
// The labels ascii, us-ascii, latin1 and iso-8859-1 all lead here, so text labelled ISO-8859-1 is
// read with the windows-1252 converter.
constexpr Encoding kWindows1252{"windows-1252", "windows-1252"};
constexpr Encoding kWindows1253{"windows-1253", "windows-1253"};
// In the same way, iso-8859-9, latin5 and l5 lead to windows-1254.
constexpr Encoding kWindows1254{"windows-1254", "windows-1254"};
constexpr Encoding kWindows1255{"windows-1255", "windows-1255"};
constexpr Encoding kWindows1256{"windows-1256", "windows-1256"};
constexpr Encoding kWindows1257{"windows-1257", "windows-1257"};
constexpr Encoding kWindows1258{"windows-1258", "windows-1258"};
// x-mac-cyrillic also answers to x-mac-ukrainian.
constexpr Encoding kMacCyrillic{"x-mac-cyrillic", "x-mac-cyrillic"};
// GBK takes every gb2312 label as well as gbk, chinese and iso-ir-58; gb18030 has its own single
// label.
constexpr Encoding kGbk{"GBK", "GBK"};
constexpr Encoding kGb18030{"gb18030", "GB18030"};
// Big5 is read with ICU's Big5-HKSCS converter, and the label big5-hkscs leads here too.
constexpr Encoding kBig5{"Big5", "Big5-HKSCS"};
constexpr Encoding kEucJp{"EUC-JP", "EUC-JP"};
constexpr Encoding kIso2022Jp{"ISO-2022-JP", "ISO-2022-JP"};
// Shift_JIS is read with the windows-31j converter, under labels that include ms932, sjis and
// windows-31j.
constexpr Encoding kShiftJis{"Shift_JIS", "windows-31j"};
// EUC-KR is read with the windows-949 converter; the ks_c_5601 labels and windows-949 lead here.
constexpr Encoding kEucKr{"EUC-KR", "windows-949"};

// Holds every encoding any label in kLabels can name, and every_encoding hands out this array.
// ISO-8859-8 and ISO-8859-8-I are separate entries even though both open the same converter.
constexpr std::array kEncodings{
    kUtf8,       kIbm866,      kIso8859_2,   kIso8859_3,   kIso8859_4,   kIso8859_5,   kIso8859_6,
    kIso8859_7,  kIso8859_8,   kIso8859_8I,  kIso8859_10,  kIso8859_13,  kIso8859_14,  kIso8859_15,
    kIso8859_16, kKoi8R,       kKoi8U,       kMacintosh,   kWindows874,  kWindows1250, kWindows1251,
    kWindows1252, kWindows1253, kWindows1254, kWindows1255, kWindows1256, kWindows1257, kWindows1258,
    kMacCyrillic, kGbk,        kGb18030,     kBig5,        kEucJp,       kIso2022Jp,   kShiftJis,
    kEucKr,      kReplacement, kUtf16Be,     kUtf16Le,     kUserDefined,
};

// One row of the label table: a lower-case label and the encoding it names. Because labels are
// stored lower-case, a lowered input can be compared byte for byte.
struct Label {
  std::string_view label;
  Encoding encoding;
};

// The standard's labels, as it lists them under each encoding.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", kUtf8}, {"unicode11utf8", kUtf8}, {"unicode20utf8", kUtf8}, {"utf-8", kUtf8},
    {"utf8", kUtf8}, {"x-unicode20utf8", kUtf8},
    {"866", kIbm866}, {"cp866", kIbm866}, {"csibm866", kIbm866}, {"ibm866", kIbm866},
    {"csisolatin2", kIso8859_2}, {"iso-8859-2", kIso8859_2}, {"iso-ir-101", kIso8859_2}, {"iso8859-2", kIso8859_2},
    {"iso88592", kIso8859_2}, {"iso_8859-2", kIso8859_2}, {"iso_8859-2:1987", kIso8859_2}, {"l2", kIso8859_2},
    {"latin2", kIso8859_2},
    {"csisolatin3", kIso8859_3}, {"iso-8859-3", kIso8859_3}, {"iso-ir-109", kIso8859_3}, {"iso8859-3", kIso8859_3},
    {"iso88593", kIso8859_3}, {"iso_8859-3", kIso8859_3}, {"iso_8859-3:1988", kIso8859_3}, {"l3", kIso8859_3},
    {"latin3", kIso8859_3},
    {"csisolatin4", kIso8859_4}, {"iso-8859-4", kIso8859_4}, {"iso-ir-110", kIso8859_4}, {"iso8859-4", kIso8859_4},
    {"iso88594", kIso8859_4}, {"iso_8859-4", kIso8859_4}, {"iso_8859-4:1988", kIso8859_4}, {"l4", kIso8859_4},
    {"latin4", kIso8859_4},
    {"csisolatincyrillic", kIso8859_5}, {"cyrillic", kIso8859_5}, {"iso-8859-5", kIso8859_5},
    {"iso-ir-144", kIso8859_5}, {"iso8859-5", kIso8859_5}, {"iso88595", kIso8859_5}, {"iso_8859-5", kIso8859_5},
    {"iso_8859-5:1988", kIso8859_5},
    {"arabic", kIso8859_6}, {"asmo-708", kIso8859_6}, {"csiso88596e", kIso8859_6}, {"csiso88596i", kIso8859_6},
    {"csisolatinarabic", kIso8859_6}, {"ecma-114", kIso8859_6}, {"iso-8859-6", kIso8859_6},
    {"iso-8859-6-e", kIso8859_6}, {"iso-8859-6-i", kIso8859_6}, {"iso-ir-127", kIso8859_6},
    {"iso8859-6", kIso8859_6}, {"iso88596", kIso8859_6}, {"iso_8859-6", kIso8859_6},
    {"iso_8859-6:1987", kIso8859_6},
    {"csisolatingreek", kIso8859_7}, {"ecma-118", kIso8859_7}, {"elot_928", kIso8859_7}, {"greek", kIso8859_7},
    {"greek8", kIso8859_7}, {"iso-8859-7", kIso8859_7}, {"iso-ir-126", kIso8859_7}, {"iso8859-7", kIso8859_7},
    {"iso88597", kIso8859_7}, {"iso_8859-7", kIso8859_7}, {"iso_8859-7:1987", kIso8859_7},
    {"sun_eu_greek", kIso8859_7},
    {"csiso88598e", kIso8859_8}, {"csisolatinhebrew", kIso8859_8}, {"hebrew", kIso8859_8},
    {"iso-8859-8", kIso8859_8}, {"iso-8859-8-e", kIso8859_8}, {"iso-ir-138", kIso8859_8},
    {"iso8859-8", kIso8859_8}, {"iso88598", kIso8859_8}, {"iso_8859-8", kIso8859_8},
    {"iso_8859-8:1988", kIso8859_8}, {"visual", kIso8859_8},
    {"csiso88598i", kIso8859_8I}, {"iso-8859-8-i", kIso8859_8I}, {"logical", kIso8859_8I},
    {"csisolatin6", kIso8859_10}, {"iso-8859-10", kIso8859_10}, {"iso-ir-157", kIso8859_10},
    {"iso8859-10", kIso8859_10}, {"iso885910", kIso8859_10}, {"l6", kIso8859_10}, {"latin6", kIso8859_10},
    {"iso-8859-13", kIso8859_13}, {"iso8859-13", kIso8859_13}, {"iso885913", kIso8859_13},
    {"iso-8859-14", kIso8859_14}, {"iso8859-14", kIso8859_14}, {"iso885914", kIso8859_14},
    {"csisolatin9", kIso8859_15}, {"iso-8859-15", kIso8859_15}, {"iso8859-15", kIso8859_15},
    {"iso885915", kIso8859_15}, {"iso_8859-15", kIso8859_15}, {"l9", kIso8859_15},
    {"iso-8859-16", kIso8859_16},
    {"cskoi8r", kKoi8R}, {"koi", kKoi8R}, {"koi8", kKoi8R}, {"koi8-r", kKoi8R}, {"koi8_r", kKoi8R},
    {"koi8-ru", kKoi8U}, {"koi8-u", kKoi8U},
    {"csmacintosh", kMacintosh}, {"mac", kMacintosh}, {"macintosh", kMacintosh}, {"x-mac-roman", kMacintosh},
    {"dos-874", kWindows874}, {"iso-8859-11", kWindows874}, {"iso8859-11", kWindows874},
    {"iso885911", kWindows874}, {"tis-620", kWindows874}, {"windows-874", kWindows874},
    {"cp1250", kWindows1250}, {"windows-1250", kWindows1250}, {"x-cp1250", kWindows1250},
    {"cp1251", kWindows1251}, {"windows-1251", kWindows1251}, {"x-cp1251", kWindows1251},
    {"ansi_x3.4-1968", kWindows1252}, {"ascii", kWindows1252}, {"cp1252", kWindows1252},
    {"cp819", kWindows1252}, {"csisolatin1", kWindows1252}, {"ibm819", kWindows1252},
    {"iso-8859-1", kWindows1252}, {"iso-ir-100", kWindows1252}, {"iso8859-1", kWindows1252},
    {"iso88591", kWindows1252}, {"iso_8859-1", kWindows1252}, {"iso_8859-1:1987", kWindows1252},
    {"l1", kWindows1252}, {"latin1", kWindows1252}, {"us-ascii", kWindows1252}, {"windows-1252", kWindows1252},
    {"x-cp1252", kWindows1252},
    {"cp1253", kWindows1253}, {"windows-1253", kWindows1253}, {"x-cp1253", kWindows1253},
    {"cp1254", kWindows1254}, {"csisolatin5", kWindows1254}, {"iso-8859-9", kWindows1254},
    {"iso-ir-148", kWindows1254}, {"iso8859-9", kWindows1254}, {"iso88599", kWindows1254},
    {"iso_8859-9", kWindows1254}, {"iso_8859-9:1989", kWindows1254}, {"l5", kWindows1254},
    {"latin5", kWindows1254}, {"windows-1254", kWindows1254}, {"x-cp1254", kWindows1254},
    {"cp1255", kWindows1255}, {"windows-1255", kWindows1255}, {"x-cp1255", kWindows1255},
    {"cp1256", kWindows1256}, {"windows-1256", kWindows1256}, {"x-cp1256", kWindows1256},
    {"cp1257", kWindows1257}, {"windows-1257", kWindows1257}, {"x-cp1257", kWindows1257},
    {"cp1258", kWindows1258}, {"windows-1258", kWindows1258}, {"x-cp1258", kWindows1258},
    {"x-mac-cyrillic", kMacCyrillic}, {"x-mac-ukrainian", kMacCyrillic},
    {"chinese", kGbk}, {"csgb2312", kGbk}, {"csiso58gb231280", kGbk}, {"gb2312", kGbk}, {"gb_2312", kGbk},
    {"gb_2312-80", kGbk}, {"gbk", kGbk}, {"iso-ir-58", kGbk}, {"x-gbk", kGbk},
    {"gb18030", kGb18030},
    {"big5", kBig5}, {"big5-hkscs", kBig5}, {"cn-big5", kBig5}, {"csbig5", kBig5}, {"x-x-big5", kBig5},
    {"cseucpkdfmtjapanese", kEucJp}, {"euc-jp", kEucJp}, {"x-euc-jp", kEucJp},
    {"csiso2022jp", kIso2022Jp}, {"iso-2022-jp", kIso2022Jp},
    {"csshiftjis", kShiftJis}, {"ms932", kShiftJis}, {"ms_kanji", kShiftJis}, {"shift-jis", kShiftJis},
    {"shift_jis", kShiftJis}, {"sjis", kShiftJis}, {"windows-31j", kShiftJis}, {"x-sjis", kShiftJis},
    {"cseuckr", kEucKr}, {"csksc56011987", kEucKr}, {"euc-kr", kEucKr}, {"iso-ir-149", kEucKr},
    {"korean", kEucKr}, {"ks_c_5601-1987", kEucKr}, {"ks_c_5601-1989", kEucKr}, {"ksc5601", kEucKr},
    {"ksc_5601", kEucKr}, {"windows-949", kEucKr},
    {"csiso2022kr", kReplacement}, {"hz-gb-2312", kReplacement}, {"iso-2022-cn", kReplacement},
    {"iso-2022-cn-ext", kReplacement}, {"iso-2022-kr", kReplacement}, {"replacement", kReplacement},
    {"unicodefffe", kUtf16Be}, {"utf-16be", kUtf16Be},
    {"csunicode", kUtf16Le}, {"iso-10646-ucs-2", kUtf16Le}, {"ucs-2", kUtf16Le}, {"unicode", kUtf16Le},
    {"unicodefeff", kUtf16Le}, {"utf-16", kUtf16Le}, {"utf-16le", kUtf16Le},
    {"x-user-defined", kUserDefined},
};

// Tab, line feed, form feed, carriage return and space. Unlike the HTTP white space in
// body_text.cpp, this includes form feed, so a label padded with form feeds still matches.
bool is_ascii_whitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

// Trims ASCII white space from both ends and lowers ASCII letters only, then compares the whole
// label. For example, '  UTF8' followed by a tab becomes 'utf8' and gives UTF-8, while 'utf-8x' or
// a label with inner spaces gives none.
std::optional<Encoding> encoding_for_label(std::string_view label) {
  while (!label.empty() && is_ascii_whitespace(label.front())) label.remove_prefix(1);
  while (!label.empty() && is_ascii_whitespace(label.back())) label.remove_suffix(1);
  // Non-ASCII bytes are left as they are, so they never match, since every label in the table is
  // ASCII.
  const std::string lowered = ascii_lowered(label);
  // A linear search over the table, where the first row whose label equals the lowered text
  // decides.
  for (const auto& [name, encoding] : kLabels) {
    if (name == lowered) return encoding;
  }
  // Reached on no match, including an empty or all-white-space label; body_text then keeps UTF-8.
  return std::nullopt;
}

// Returns the whole static encoding array as a read-only span, so the span stays valid for the
// program's life.
std::span<const Encoding> every_encoding() { return kEncodings; }

}  // namespace wendrilo::lan::client
