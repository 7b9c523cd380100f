#include "lan/hub/refusals.h"

namespace wendrilo::lan::hub {

const HubRefusal kTokenUnproven{
    "lan_hub_token_unproven",
    "الجهاز الرئيسي في المحل لم يتعرّف على هذا الجهاز بعد. شغّل هذا الجهاز مرة واحدة والإنترنت متاح ليتعرّف عليه، ثم أعد المحاولة — التغييرات محفوظة هنا ولن تُفقد.",
    "the LAN hub relays only for a till whose session it has already watched the cloud accept; connect this till while the internet is up, then try again"};

const HubRefusal kRequiresIdentity{
    "lan_hub_requires_identity",
    "هذا الجهاز لم يُعرّف نفسه للجهاز الرئيسي في المحل، والمحل يُحفظ ويُنقل لكل جهاز على حدة. أغلق التطبيق وافتحه من جديد، وإن تكرّر الأمر تواصل مع الدعم الفني.",
    "the LAN hub keeps and relays events per shop and per till; this request carried no device id"};

const HubRefusal kDeviceUnpaired{
    "lan_hub_device_unpaired",
    "الجهاز الرئيسي في المحل لا يعرف أيّ جهاز هذا. اربط هذا الجهاز: افتح نافذة الربط على الجهاز الرئيسي وأدخل الرمز هنا. التغييرات محفوظة هنا ولن تُفقد.",
    "the LAN hub keeps events per till and this till has not proved which one it is; pair it with the hub (open a pairing window on the hub and enter its code here), its changes are safe on this device"};

const HubRefusal kPairingUnknown{
    "lan_hub_pairing_unknown",
    "الجهاز الرئيسي لم يعد يعرف ربط هذا الجهاز (أُلغي الربط أو أُعيد إعداد الجهاز الرئيسي). اربط هذا الجهاز من جديد من نافذة الربط على الجهاز الرئيسي؛ التغييرات محفوظة هنا ولن تُفقد.",
    "the LAN hub no longer knows this till's pairing (it was revoked or the hub was reset); pair it again at the hub, its changes are safe on this device"};

const HubRefusal kDeviceMismatch{
    "lan_hub_device_mismatch",
    "هذا الجهاز ادّعى هويةً غير التي رُبط بها بالجهاز الرئيسي، فلم يقبل الجهاز الرئيسي منه شيئاً. أعد ربط هذا الجهاز من الجهاز الرئيسي.",
    "this till claimed a device identity other than the one it was paired as, so the hub took nothing from it; pair it again at the hub"};

const HubRefusal kUnavailable{
    "lan_hub_unavailable",
    "الجهاز الرئيسي في المحل مشغول ولا يستطيع الاستقبال الآن. سيُعاد الإرسال تلقائياً، وإن استمرّ الأمر أعد تشغيل الجهاز الرئيسي.",
    "the relay buffer is locked"};

const HubRefusal kBufferFailed{
    "lan_hub_buffer_failed",
    "الجهاز الرئيسي في المحل لم يستطع حفظ التغييرات، وهي ما زالت على هذا الجهاز ولم تُفقد. تحقّق من المساحة الحرة على الجهاز الرئيسي.",
    "the LAN hub could not store the events; they are still on the till that sent them"};

const HubRefusal kOffline{
    "lan_hub_offline",
    "الإنترنت غير متاح، والجهاز الرئيسي في المحل يخدم البيع والمزامنة فقط. باقي الشاشات تعود مع عودة الإنترنت.",
    "the LAN hub cannot reach the cloud; only sync push and pull are served locally"};

const HubRefusal kCannotBootstrap{
    "lan_hub_cannot_bootstrap",
    "هذا الجهاز لم يزامن من قبل والإنترنت غير متاح. الجهاز الرئيسي في المحل ينقل التغييرات ولا يحتفظ بسجلّ المحل — انتظر عودة الإنترنت لتحميل بيانات المحل أول مرة.",
    "this till has never synced and the cloud is unreachable; the LAN hub relays changes, it does not hold the shop's history"};

const HubRefusal kPairingRefused{
    "lan_hub_pairing_refused",
    "رفض الجهاز الرئيسي الربط: الرمز خاطئ أو انتهت صلاحيته أو لا توجد نافذة ربط مفتوحة. افتح نافذة جديدة على الجهاز الرئيسي وأعد المحاولة.",
    "the hub refused to pair: the code is wrong, expired, or no pairing window is open"};

const HubRefusal kSettingsUnsaved{
    "lan_hub_settings_unsaved",
    "تعذّر حفظ إعداد الجهاز الرئيسي على هذا الجهاز، فلم يتغيّر شيء. أعد المحاولة.",
    "the hub setting could not be saved on this device, so nothing changed; try again"};

const HubRefusal kInterfaceRequired{
    "lan_hub_interface_required",
    "اختر شبكة المحل التي يستمع عليها الجهاز الرئيسي قبل تشغيله.",
    "choose the shop network the hub listens on before turning it on"};

const HubRefusal kInterfaceInvalid{
    "lan_hub_interface_invalid",
    "عنوان الشبكة غير صالح. لا يُقبل «كل الشبكات» — اختر شبكة واحدة.",
    "not a usable interface address; \"all interfaces\" is not accepted, choose one"};

const HubRefusal kInterfaceUnknown{
    "lan_hub_interface_unknown",
    "هذه الشبكة ليست على هذا الجهاز الآن. اختر شبكة من القائمة.",
    "that address does not belong to this machine right now; choose one from the list"};

}  // namespace wendrilo::lan::hub
