#include <gtest/gtest.h>

#include "lan/hub/answers.h"

namespace wendrilo::lan::hub {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

const Headers kOwnHeaders{{"content-type", "application/json"}, {"X-Wendrilo-Relay", "lan"}};

// Every refusal's error body, byte for byte as the tills receive it.
struct Golden {
  const HubRefusal* refusal;
  std::string_view body;
};
const Golden kGolden[] = {
    {&kTokenUnproven,
     R"({"detail":"the LAN hub relays only for a till whose session it has already watched the cloud accept; connect this till while the internet is up, then try again","detailAr":"الجهاز الرئيسي في المحل لم يتعرّف على هذا الجهاز بعد. شغّل هذا الجهاز مرة واحدة والإنترنت متاح ليتعرّف عليه، ثم أعد المحاولة — التغييرات محفوظة هنا ولن تُفقد.","message":"lan_hub_token_unproven"})"},
    {&kRequiresIdentity,
     R"({"detail":"the LAN hub keeps and relays events per shop and per till; this request carried no device id","detailAr":"هذا الجهاز لم يُعرّف نفسه للجهاز الرئيسي في المحل، والمحل يُحفظ ويُنقل لكل جهاز على حدة. أغلق التطبيق وافتحه من جديد، وإن تكرّر الأمر تواصل مع الدعم الفني.","message":"lan_hub_requires_identity"})"},
    {&kDeviceUnpaired,
     R"({"detail":"the LAN hub keeps events per till and this till has not proved which one it is; pair it with the hub (open a pairing window on the hub and enter its code here), its changes are safe on this device","detailAr":"الجهاز الرئيسي في المحل لا يعرف أيّ جهاز هذا. اربط هذا الجهاز: افتح نافذة الربط على الجهاز الرئيسي وأدخل الرمز هنا. التغييرات محفوظة هنا ولن تُفقد.","message":"lan_hub_device_unpaired"})"},
    {&kPairingUnknown,
     R"({"detail":"the LAN hub no longer knows this till's pairing (it was revoked or the hub was reset); pair it again at the hub, its changes are safe on this device","detailAr":"الجهاز الرئيسي لم يعد يعرف ربط هذا الجهاز (أُلغي الربط أو أُعيد إعداد الجهاز الرئيسي). اربط هذا الجهاز من جديد من نافذة الربط على الجهاز الرئيسي؛ التغييرات محفوظة هنا ولن تُفقد.","message":"lan_hub_pairing_unknown"})"},
    {&kDeviceMismatch,
     R"({"detail":"this till claimed a device identity other than the one it was paired as, so the hub took nothing from it; pair it again at the hub","detailAr":"هذا الجهاز ادّعى هويةً غير التي رُبط بها بالجهاز الرئيسي، فلم يقبل الجهاز الرئيسي منه شيئاً. أعد ربط هذا الجهاز من الجهاز الرئيسي.","message":"lan_hub_device_mismatch"})"},
    {&kUnavailable,
     R"({"detail":"the relay buffer is locked","detailAr":"الجهاز الرئيسي في المحل مشغول ولا يستطيع الاستقبال الآن. سيُعاد الإرسال تلقائياً، وإن استمرّ الأمر أعد تشغيل الجهاز الرئيسي.","message":"lan_hub_unavailable"})"},
    {&kBufferFailed,
     R"({"detail":"the LAN hub could not store the events; they are still on the till that sent them","detailAr":"الجهاز الرئيسي في المحل لم يستطع حفظ التغييرات، وهي ما زالت على هذا الجهاز ولم تُفقد. تحقّق من المساحة الحرة على الجهاز الرئيسي.","message":"lan_hub_buffer_failed"})"},
    {&kOffline,
     R"({"detail":"the LAN hub cannot reach the cloud; only sync push and pull are served locally","detailAr":"الإنترنت غير متاح، والجهاز الرئيسي في المحل يخدم البيع والمزامنة فقط. باقي الشاشات تعود مع عودة الإنترنت.","message":"lan_hub_offline"})"},
    {&kCannotBootstrap,
     R"({"detail":"this till has never synced and the cloud is unreachable; the LAN hub relays changes, it does not hold the shop's history","detailAr":"هذا الجهاز لم يزامن من قبل والإنترنت غير متاح. الجهاز الرئيسي في المحل ينقل التغييرات ولا يحتفظ بسجلّ المحل — انتظر عودة الإنترنت لتحميل بيانات المحل أول مرة.","message":"lan_hub_cannot_bootstrap"})"},
    {&kPairingRefused,
     R"({"detail":"the hub refused to pair: the code is wrong, expired, or no pairing window is open","detailAr":"رفض الجهاز الرئيسي الربط: الرمز خاطئ أو انتهت صلاحيته أو لا توجد نافذة ربط مفتوحة. افتح نافذة جديدة على الجهاز الرئيسي وأعد المحاولة.","message":"lan_hub_pairing_refused"})"},
    {&kSettingsUnsaved,
     R"({"detail":"the hub setting could not be saved on this device, so nothing changed; try again","detailAr":"تعذّر حفظ إعداد الجهاز الرئيسي على هذا الجهاز، فلم يتغيّر شيء. أعد المحاولة.","message":"lan_hub_settings_unsaved"})"},
    {&kInterfaceRequired,
     R"({"detail":"choose the shop network the hub listens on before turning it on","detailAr":"اختر شبكة المحل التي يستمع عليها الجهاز الرئيسي قبل تشغيله.","message":"lan_hub_interface_required"})"},
    {&kInterfaceInvalid,
     R"({"detail":"not a usable interface address; \"all interfaces\" is not accepted, choose one","detailAr":"عنوان الشبكة غير صالح. لا يُقبل «كل الشبكات» — اختر شبكة واحدة.","message":"lan_hub_interface_invalid"})"},
    {&kInterfaceUnknown,
     R"({"detail":"that address does not belong to this machine right now; choose one from the list","detailAr":"هذه الشبكة ليست على هذا الجهاز الآن. اختر شبكة من القائمة.","message":"lan_hub_interface_unknown"})"},
};

TEST(HubAnswers, EveryRefusalHasItsExactBody) {
  for (const auto& [refusal, body] : kGolden) {
    EXPECT_EQ(common::dump_json(error_body(*refusal)), body) << refusal->code;
    const auto answer = refusal_answer(*refusal);
    EXPECT_EQ(answer.status, 503u);
    EXPECT_EQ(answer.headers, kOwnHeaders);
    EXPECT_EQ(answer.body, body) << refusal->code;
    EXPECT_EQ(answer.body.find("\"code\""), std::string::npos);
  }
}

TEST(HubAnswers, RefusedPairingIs403WithItsHeadersInOrder) {
  const auto answer = pairing_refused_answer();
  EXPECT_EQ(answer.status, 403u);
  EXPECT_EQ(answer.headers, kOwnHeaders);
  EXPECT_EQ(answer.body,
            R"({"detail":"the hub refused to pair: the code is wrong, expired, or no pairing window is open",)"
            R"("detailAr":"رفض الجهاز الرئيسي الربط: الرمز خاطئ أو انتهت صلاحيته أو لا توجد نافذة ربط مفتوحة. افتح نافذة جديدة على الجهاز الرئيسي وأعد المحاولة.",)"
            R"("message":"lan_hub_pairing_refused"})");
}

TEST(HubAnswers, ExtraDetailFollowsTheEnglishTextOnly) {
  const auto answer = refusal_answer_with_detail(kBufferFailed, "database or disk is full");
  EXPECT_EQ(answer.status, 503u);
  const auto body = common::json::parse(answer.body);
  EXPECT_EQ(body["detail"], std::string(kBufferFailed.en) + ": database or disk is full");
  EXPECT_EQ(body["detailAr"], kBufferFailed.ar);
  EXPECT_EQ(body["message"], "lan_hub_buffer_failed");
}

TEST(HubAnswers, BuiltValuesAreCompactSortedAndUnescaped) {
  const auto answer = json_answer(200, common::json{{"hubName", "محل"}, {"credential", "x"}, {"deviceUid", 1}});
  EXPECT_EQ(answer.body, R"({"credential":"x","deviceUid":1,"hubName":"محل"})");
}

}  // namespace
}  // namespace wendrilo::lan::hub
