#!/usr/bin/env python3
"""Languages and branches in the real window: English chosen in the header stays
through a reload, a cashier's Urdu is kept for that cashier, carries a sale from
scan to change, and gives way to the product language at the lock, and a shop
with two live branches asks the till which one it sells from."""

import unittest

from till_window import ENTER, F2, LOCK_TITLE, WATER, TillTestCase



class LanguagesAndBranchesTest(TillTestCase):
    def root(self):
        return self.till.run("return [document.documentElement.lang, document.documentElement.dir]")

    def staff_sign_in(self, name, pin):
        self.till.button(name, timeout=60)
        self.till.type_into(self.till.field("الرقم السري"), pin + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")

    def test_english_survives_a_reload(self):
        self.to_lock_screen()
        self.staff_sign_in("صاحب المتجر", "1357")
        self.till.button("English")
        self.till.wait("document.documentElement.lang === 'en'")
        self.assertEqual(self.root(), ["en", "ltr"])
        self.assertEqual(self.till.local_item("wn-web-lang"), "en")
        self.till.wait_text("Point of sale")
        self.till.reload()
        self.till.wait_text("Point of sale")
        self.assertEqual(self.root(), ["en", "ltr"])

    def test_a_cashiers_urdu_is_kept_for_that_cashier(self):
        self.to_lock_screen()
        self.till.button("كاشير", timeout=60)
        self.till.button("اردو")
        self.till.wait("document.documentElement.lang === 'ur'")
        self.assertEqual(self.root(), ["ur", "rtl"])
        self.till.wait_text("ابھی کون کام کر رہا ہے؟")
        self.till.type_into(self.till.field("پن"), "2468" + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")
        self.assertEqual(self.root(), ["ur", "rtl"])
        # The sales screen and its dialogs speak Urdu, right to left, from the scan to the change.
        self.till.button("فروخت کی اسکرین")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'", timeout=60)
        self.till.wait_text("بارکوڈ اسکین کریں یا چیز تلاش کریں")
        self.assertEqual(self.till.run("return getComputedStyle(document.querySelector('.wn-selling')).direction"), "rtl")
        self.till.type_focused(WATER + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
        self.assertEqual(self.till.run("return [...document.querySelectorAll('table.wn-cart th')].map((h) => h.textContent).slice(0, 2)"),
                         ["چیز", "مقدار"])
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.assertEqual(self.till.run("return document.getElementById('wn-payment-title').textContent"), "ادائیگی")
        self.till.type_focused("10.00" + ENTER)
        self.till.wait_text("فروخت مکمل")
        self.till.wait_text("گاہک کو بقایا")
        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]')")
        # The lock brings the product language back; picking the cashier again brings theirs.
        self.till.button("اسکرین لاک")
        self.till.wait_text(LOCK_TITLE)
        self.assertEqual(self.root(), ["ar", "rtl"])
        self.assertEqual(self.till.run("return document.querySelectorAll('nav').length"), 0)
        self.till.button("كاشير")
        self.till.wait("document.documentElement.lang === 'ur'")

    def test_two_live_branches_ask_which_one(self):
        self.cloud.call("POST", "/__double/branches", {
            "tenantUid": self.demo["tenantUid"], "nameAr": "فرع الشرق", "nameEn": "East branch", "code": "EAST"})
        self.to_lock_screen()
        self.till.wait_text("اختر فرع هذا الجهاز", timeout=60)
        names = self.till.run("return [...document.querySelectorAll('.wn-choices button')].map((b) => b.innerText)")
        self.assertEqual(len(names), 2)
        self.assertIn("الفرع الرئيسي", names[0])
        self.assertIn("فرع الشرق", names[1])
        self.till.run("document.querySelectorAll('.wn-choices button')[1].click()")
        self.till.wait_text(LOCK_TITLE)
        self.till.wait_text("كاشير")


if __name__ == "__main__":
    unittest.main(verbosity=2)
