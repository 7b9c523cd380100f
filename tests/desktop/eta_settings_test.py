#!/usr/bin/env python3
"""Egypt's e-receipt settings in the real window: the owner of an Egyptian shop
types the taxpayer profile and a receipt device by keyboard, tests the
connection and the device, and the setup wizard reaches ready; the typed secrets
stay with the cloud and leave nothing in the page or its storage."""

import json
import unittest
import urllib.request

from till_window import ENTER, ORIGIN, TillTestCase

PROFILE = "ملف الممول"
DEVICE = "تسجيل جهاز إيصالات"
SECRET = "client-secret-typed-on-the-till"
KEY = "pre-shared-key-typed-on-the-till"

PAGE_TEXT = """
const texts = [document.documentElement.outerHTML];
for (const input of document.querySelectorAll('input')) texts.push(input.value);
for (const store of [localStorage, sessionStorage]) {
  for (let i = 0; i < store.length; i++) texts.push(store.key(i) + "=" + store.getItem(store.key(i)));
}
return texts.join("\\n");
"""

STEPS = "[...document.querySelectorAll('ol.wn-wizard li')].map((li) => li.dataset.step + ':' + li.dataset.status).join()"

FIELD = """(() => {
  const form = [...document.querySelectorAll('form')].find((f) => f.querySelector('h3')?.textContent === arguments[0]);
  return [...(form?.querySelectorAll('label') ?? [])].find((l) => l.textContent.trim() === arguments[1])?.control;
})()"""


class EtaSettingsJourneyTest(TillTestCase):
    SEED = "egypt"

    def api(self, path):
        token = self.cloud.call("POST", "/__double/tokens", {
            "sub": self.demo["owner"]["uid"], "ten": self.demo["tenantUid"], "dev": "01J0000000000000000000TEST"})["accessToken"]
        request = urllib.request.Request(ORIGIN + path, headers={"authorization": f"Bearer {token}"})
        with urllib.request.urlopen(request, timeout=30) as answer:
            return json.loads(answer.read())

    def field(self, form, label):
        """The input labelled so in the form of that title: both forms ask for a client ID and secret."""
        return self.till.found(FIELD, form, label)

    def fill(self, form, fields):
        """Types each field by its label, then Enter in the last one sends its form."""
        for label, text in fields:
            self.till.type_into(self.field(form, label), text)
        self.till.type_focused(ENTER)

    def test_the_owner_sets_up_e_receipts_and_the_wizard_reaches_ready(self):
        self.sign_in_owner()
        self.till.button("الإعدادات")
        self.till.button("الإيصال الإلكتروني (مصلحة الضرائب)", timeout=60)
        self.till.wait_text("ملف الممول", timeout=60)
        self.assertEqual(self.till.run("return " + STEPS), "facts:ready,credentials:blocked,connection:blocked,units:blocked,ready:blocked")
        self.assertEqual(self.till.run("return document.body.innerText.includes('زاتكا')"), False)

        # A short RIN is refused on the field, and nothing reaches the cloud.
        self.fill(PROFILE, [("رقم التسجيل الضريبي للمصدر (9 أرقام)", "12345")])
        self.till.wait_text("تسعة أرقام.")
        self.assertIsNone(self.api("/api/eta/taxpayer")["taxpayer"])

        self.till.type_into(self.field(PROFILE, "رقم التسجيل الضريبي للمصدر (9 أرقام)"), "6789")
        self.fill(PROFILE, [
            ("اسم المصدر", "بقالة النخيل"),
            ("رمز النشاط", "4711"),
            ("المحافظة", "القاهرة"),
            ("المنطقة أو المدينة", "مدينة نصر"),
            ("الشارع", "شارع عباس العقاد"),
            ("رقم المبنى", "12"),
            ("معرّف العميل", "client-1"),
            ("سر العميل", SECRET),
        ])
        self.till.wait_text("حُفظ الملف", timeout=30)
        self.assertEqual(self.api("/api/eta/taxpayer")["taxpayer"]["registrationNumber"], "123456789")
        self.assertTrue(self.api("/api/eta/taxpayer")["taxpayer"]["hasClientSecret"])

        self.till.button("اختبار الاتصال")
        self.till.wait_text("تم الاتصال")
        self.till.wait(STEPS + " === 'facts:done,credentials:done,connection:done,units:ready,ready:blocked'")

        self.fill(DEVICE, [
            ("اسم الجهاز", "till 1"),
            ("رقم التسجيل للمصدر (9 أرقام)", "123456789"),
            ("رمز الفرع", "0"),
            ("الرقم التسلسلي لنقطة البيع", "SN-0001"),
            ("معرّف العميل", "device-client"),
            ("سر العميل", SECRET),
            ("المفتاح المشترك مسبقًا", KEY),
        ])
        self.till.wait_text("سُجّل الجهاز")
        self.till.button("اختبار الجهاز SN-0001")
        self.till.wait(STEPS + " === 'facts:done,credentials:done,connection:done,units:done,ready:done'")
        self.assertEqual([d["status"] for d in self.api("/api/eta/devices")["devices"]], ["verified"])

        page = self.till.run(PAGE_TEXT)
        self.assertNotIn(SECRET, page)
        self.assertNotIn(KEY, page)


if __name__ == "__main__":
    unittest.main()
