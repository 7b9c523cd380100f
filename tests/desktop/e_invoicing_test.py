#!/usr/bin/env python3
"""E-invoicing in the real window: the owner activates stamping on this till; the
stamp key lands in the browser database as a key that signs but cannot be exported
or wrapped, survives a restart of the program, and its text is in no storage of the
page; a cash sale then carries its till QR and is filed with the stand-in."""

import json
import time
import unittest
import urllib.request

from till_window import ORIGIN, TillTestCase


READ_KEY = """
const done = arguments[arguments.length - 1];
const opened = indexedDB.open("wendrilo-zatca", 1);
opened.onerror = () => done({ error: String(opened.error) });
opened.onsuccess = () => {
  const db = opened.result;
  const read = db.transaction("egs-keys").objectStore("egs-keys").getAll();
  read.onsuccess = async () => {
    const records = read.result;
    db.close();
    if (records.length === 0) return done({ count: 0 });
    const key = records[0].keys.privateKey;
    const refused = async (attempt) => { try { await attempt(); return false; } catch { return true; } };
    const wrapping = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["wrapKey"]);
    done({
      count: records.length,
      unit: records[0].egsUnitUid,
      extractable: key.extractable,
      exportRefused: await refused(() => crypto.subtle.exportKey("pkcs8", key)),
      jwkRefused: await refused(() => crypto.subtle.exportKey("jwk", key)),
      wrapRefused: await refused(() => crypto.subtle.wrapKey("pkcs8", key, wrapping, { name: "AES-GCM", iv: new Uint8Array(12) })),
      signs: !(await refused(() => crypto.subtle.sign({ name: "ECDSA", hash: "SHA-256" }, key, new Uint8Array(32)))),
    });
  };
};
"""

STORAGE_TEXT = """
const texts = [];
for (const store of [localStorage, sessionStorage]) {
  for (let i = 0; i < store.length; i++) texts.push(store.key(i) + "=" + store.getItem(store.key(i)));
}
return texts.join("\\n");
"""


class EInvoicingJourneyTest(TillTestCase):
    def api(self, method, path, body=None):
        token = self.cloud.call("POST", "/__double/tokens", {
            "sub": self.demo["owner"]["uid"], "ten": self.demo["tenantUid"], "dev": "01J0000000000000000000TEST"})["accessToken"]
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(ORIGIN + path, data=data, method=method, headers={
            "content-type": "application/json", "authorization": f"Bearer {token}"})
        with urllib.request.urlopen(request, timeout=30) as answer:
            return json.loads(answer.read())

    def active_unit(self):
        unit = self.api("POST", "/api/zatca/egs-units", {"name": "till 1"})
        self.api("PUT", f"/api/zatca/egs-units/{unit['uid']}/csr", {})
        self.api("POST", f"/api/zatca/egs-units/{unit['uid']}/compliance-csid", {"otp": "123456"})
        self.api("POST", f"/api/zatca/egs-units/{unit['uid']}/compliance-checks", {})
        self.api("POST", f"/api/zatca/egs-units/{unit['uid']}/production-csid", {})
        return unit["uid"]

    def key_in_page(self):
        return self.till.driver.run_async(READ_KEY)

    def restart(self):
        """The same program and HOME, started again."""
        self.till.driver.close()
        self.till.start()

    def test_the_owner_activates_stamping_and_the_key_stays_on_the_till(self):
        unit = self.active_unit()
        self.sign_in_owner()
        self.till.button("الإعدادات")
        self.till.button("الفوترة الإلكترونية (زاتكا)", timeout=60)
        self.till.wait_text("لا تحمل هذه النقطة مفتاح ختم", timeout=60)
        self.till.button("تفعيل الختم على هذا الجهاز")
        self.till.wait_text("الختم مفعّل على هذه النقطة", timeout=60)
        self.till.wait_text("تحمل هذه النقطة مفتاح ختمها")

        held = self.key_in_page()
        self.assertEqual(held, {"count": 1, "unit": unit, "extractable": False, "exportRefused": True, "jwkRefused": True,
                                "wrapRefused": True, "signs": True})
        released = self.api("POST", f"/api/zatca/egs-units/{unit}/stamp-key", {})["privateKeyPkcs8"]
        self.assertNotIn(released[20:60], self.till.run(STORAGE_TEXT))
        self.assertNotIn(released[20:60], self.till.run("return document.documentElement.outerHTML"))

        self.restart()
        self.assertEqual(self.key_in_page()["count"], 1)
        self.assertTrue(self.key_in_page()["signs"])

    def test_a_saudi_sale_carries_its_till_qr_and_is_filed(self):
        unit = self.active_unit()
        self.sign_in_owner()
        self.sell_water_for_cash()
        self.assertEqual(self.till.run("return document.querySelectorAll('.wn-no-stamp').length"), 0)
        deadline = time.time() + 60
        filed = []
        while time.time() < deadline and not filed:
            filed = self.api("GET", f"/api/zatca/submissions?egsUnitUid={unit}")["submissions"]
            time.sleep(0.5)
        self.assertEqual([s["icv"] for s in filed], [1])


if __name__ == "__main__":
    unittest.main()
