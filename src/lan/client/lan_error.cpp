/*
 * Holds the catalogue of refusals, each with a stable code and Arabic and English texts that may
 * contain "{name}". lan_error fills both texts with the hub's name, or "-" when there is none, and
 * keeps the name itself, which may be absent. refused_json turns the result into an ordered JSON
 * object for the front end.
 */
#include "lan/client/lan_error.h"

namespace wendrilo::lan::client {

namespace refusals {

// The texts of kHubUnreachable, kNotPaired and kPinMismatch contain "{name}"; the others pass
// through fill unchanged.
const LanRefusal kHubUnreachable{
    "lan_hub_unreachable",
    "تعذّر الوصول إلى الجهاز الرئيسي «{name}». تأكد أنه يعمل وأنه على نفس شبكة المحل.",
    "Could not reach the hub \"{name}\". Check it is running and on the shop's network."};
const LanRefusal kHostInvalid{
    "lan_host_invalid",
    "عنوان الجهاز الرئيسي غير صالح. اكتب اسمه أو رقم IP على شبكة المحل.",
    "That hub address is not valid. Type its name or an IP address on the shop's network."};
const LanRefusal kNotPaired{
    "lan_not_paired",
    "هذا الجهاز غير مربوط بالجهاز الرئيسي «{name}». افتح نافذة الربط على الجهاز الرئيسي وأدخل الرمز هنا.",
    "This till is not paired with the hub \"{name}\". Open a pairing window on the hub and enter its code here."};
const LanRefusal kPairingRefused{
    "lan_pairing_refused",
    "رفض الجهاز الرئيسي الربط. الرمز خاطئ أو انتهت صلاحيته. افتح نافذة جديدة على الجهاز الرئيسي وأعد المحاولة.",
    "The hub refused to pair. The code is wrong or has expired. Open a new window on the hub and try again."};
const LanRefusal kPairStorageFailed{
    "lan_pair_storage_failed",
    "تعذّر حفظ الربط على هذا الجهاز بأمان، فلم يُحفظ شيء. أعد المحاولة، وإن تكرّر تواصل مع الدعم الفني.",
    "The pairing could not be stored safely on this device, so nothing was kept. Try again; if it repeats, contact "
    "support."};
const LanRefusal kPinMismatch{
    "lan_pin_mismatch",
    "الجهاز الرئيسي «{name}» قدّم مفتاحاً غير الذي ثبّتّه عند الربط، فلم يُرسَل إليه شيء. إن كنت أعدت تثبيت التطبيق "
    "على جهاز المحل أو حذفت مفتاحه فاربط هذا الجهاز من جديد من شاشة الجهاز الرئيسي؛ وإلا فلا تتصل بهذه الشبكة.",
    "The hub \"{name}\" presented a different key than the one pinned at pairing, so nothing was sent to it. If the "
    "hub's app was reinstalled or its key deleted, pair this till again at the hub's screen; otherwise do not connect "
    "over this network."};

}  // namespace refusals

namespace {

// Each placeholder replaced once; what is inserted is not searched again.
std::string fill(std::string_view text, std::string_view name) {
  constexpr std::string_view kPlaceholder = "{name}";
  std::string out;
  // Traced for "a {name} b" with name "X": found is 2, so "a " and then "X" are appended and at
  // becomes 8. The next search gives npos, and substr clamps its count, appending " b".
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(kPlaceholder, at);
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) return out;
    out.append(name);
    at = found + kPlaceholder.size();
  }
}

}  // namespace

LanError lan_error(const LanRefusal& refusal, std::optional<std::string> hub_name) {
  // "-" only fills the texts; the LanError keeps hub_name empty.
  const std::string_view name = hub_name ? std::string_view(*hub_name) : std::string_view("-");
  return LanError{std::string(refusal.code), hub_name, fill(refusal.ar, name), fill(refusal.en, name)};
}

// ordered_json keeps insertion order: kind, code, hubName, ar, en.
common::ordered_json refused_json(const LanError& error) {
  common::ordered_json out;
  out["kind"] = "refused";
  out["code"] = error.code;
  // A missing name becomes JSON null, not "-".
  out["hubName"] = error.hub_name ? common::ordered_json(*error.hub_name) : common::ordered_json(nullptr);
  out["ar"] = error.ar;
  out["en"] = error.en;
  return out;
}

}  // namespace wendrilo::lan::client
