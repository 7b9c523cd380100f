/*
 * Checks the LAN client's refusal catalogue and how refusals and outcomes become JSON for the
 * page. Each catalogue entry is compared with its code and the byte lengths of its Arabic and
 * English texts. lan_error then fills a hub name into the texts, and refused_json followed by
 * dump_json gives the exact serialised text. Probe, pair and fetch outcomes go through
 * outcome_json and must serialise with a fixed key order, with "kind" first in every case shown.
 */
#include "lan/client/lan_error.h"

#include <gtest/gtest.h>

#include "lan/client/outcomes.h"

namespace wendrilo::lan::client {
namespace {

// size() counts bytes, not characters, so the Arabic lengths are UTF-8 byte counts. Any edit to a
// catalogue text, even one letter, changes a number here.
TEST(LanRefusals, CatalogueTextsHaveTheirExactLengths) {
  struct Case {
    // Held by reference, so each case reads the catalogue entry itself rather than a copy.
    const LanRefusal& refusal;
    std::string_view code;
    std::size_t ar_bytes;
    std::size_t en_bytes;
  };
  const Case cases[] = {
      {refusals::kHubUnreachable, "lan_hub_unreachable", 139, 80},
      {refusals::kHostInvalid, "lan_host_invalid", 116, 84},
      {refusals::kNotPaired, "lan_not_paired", 175, 104},
      {refusals::kPairingRefused, "lan_pairing_refused", 191, 102},
      {refusals::kPairStorageFailed, "lan_pair_storage_failed", 177, 118},
      {refusals::kPinMismatch, "lan_pin_mismatch", 386, 240},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.refusal.code, c.code);
    EXPECT_EQ(c.refusal.ar.size(), c.ar_bytes) << c.code;
    EXPECT_EQ(c.refusal.en.size(), c.en_bytes) << c.code;
  }
}

// A missing hub name becomes "-" in both texts and null in hubName. A given name is inserted
// literally: "{name}" is not expanded a second time, and "" leaves the quotes empty.
TEST(LanError, FillsTheHubNameOnceOrAHyphen) {
  struct Case {
    std::optional<std::string> hub;
    const char* json;
  };
  const Case cases[] = {
      {std::nullopt,
       R"({"kind":"refused","code":"lan_not_paired","hubName":null,"ar":"هذا الجهاز غير مربوط بالجهاز الرئيسي «-». افتح نافذة الربط على الجهاز الرئيسي وأدخل الرمز هنا.","en":"This till is not paired with the hub \"-\". Open a pairing window on the hub and enter its code here."})"},
      {"10.0.0.5",
       R"({"kind":"refused","code":"lan_not_paired","hubName":"10.0.0.5","ar":"هذا الجهاز غير مربوط بالجهاز الرئيسي «10.0.0.5». افتح نافذة الربط على الجهاز الرئيسي وأدخل الرمز هنا.","en":"This till is not paired with the hub \"10.0.0.5\". Open a pairing window on the hub and enter its code here."})"},
      {"{name}",
       R"({"kind":"refused","code":"lan_not_paired","hubName":"{name}","ar":"هذا الجهاز غير مربوط بالجهاز الرئيسي «{name}». افتح نافذة الربط على الجهاز الرئيسي وأدخل الرمز هنا.","en":"This till is not paired with the hub \"{name}\". Open a pairing window on the hub and enter its code here."})"},
      {"",
       R"({"kind":"refused","code":"lan_not_paired","hubName":"","ar":"هذا الجهاز غير مربوط بالجهاز الرئيسي «». افتح نافذة الربط على الجهاز الرئيسي وأدخل الرمز هنا.","en":"This till is not paired with the hub \"\". Open a pairing window on the hub and enter its code here."})"},
  };
  for (const auto& c : cases) {
    // Runs the whole chain, from filling the texts to producing JSON, so both the key order and
    // the escaped quotes in the English text are part of the comparison.
    EXPECT_EQ(common::dump_json(refused_json(lan_error(refusals::kNotPaired, c.hub))), c.json);
  }
  // Texts without a placeholder are copied unchanged.
  auto invalid = lan_error(refusals::kHostInvalid, "hub");
  // Passing a hub name to a text that has no placeholder must leave it byte for byte equal to the
  // catalogue.
  EXPECT_EQ(invalid.en, refusals::kHostInvalid.en);
  EXPECT_EQ(invalid.ar, refusals::kHostInvalid.ar);
}

// Each outcome variant serialises with its own fixed key order; dump_json keeps insertion order
// because ordered_json is used.
TEST(Outcomes, EachVariantInItsKeyOrder) {
  // A negative pairedAt and an empty pinDigits pass through unchanged; the hub object lists its
  // seven fields in this order.
  const PairedHub hub{"hub.local", 8443, "aa:bb", "", "Front", "01HZY", -5};
  const std::pair<common::ordered_json, const char*> cases[] = {
      {outcome_json(ProbeOutcome(Probed{"aa:bb", ""})), R"({"kind":"probed","fingerprint":"aa:bb","pinDigits":""})"},
      {outcome_json(PairOutcome(Paired{hub})),
       R"({"kind":"paired","hub":{"host":"hub.local","port":8443,"fingerprint":"aa:bb","pinDigits":"","hubName":"Front","deviceUid":"01HZY","pairedAt":-5}})"},
      {outcome_json(FetchOutcome(Response{204, std::nullopt, "", true})),
       R"({"kind":"response","status":204,"contentType":null,"body":"","pairingForgotten":true})"},
      {outcome_json(FetchOutcome(Response{200, "application/json", "{}", false})),
       R"({"kind":"response","status":200,"contentType":"application/json","body":"{}","pairingForgotten":false})"},
      {outcome_json(ProbeOutcome(lan_error(refusals::kHostInvalid, std::nullopt))),
       R"({"kind":"refused","code":"lan_host_invalid","hubName":null,"ar":"عنوان الجهاز الرئيسي غير صالح. اكتب اسمه أو رقم IP على شبكة المحل.","en":"That hub address is not valid. Type its name or an IP address on the shop's network."})"},
  };
  // Compares the exact text, so any reordering of keys or change of null versus "" fails.
  for (const auto& [json, text] : cases) EXPECT_EQ(common::dump_json(json), text);
}

}  // namespace
}  // namespace wendrilo::lan::client
