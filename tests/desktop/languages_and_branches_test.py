#!/usr/bin/env python3
"""Languages and branches in the real window: English chosen in the header stays
through a reload, a cashier's Urdu is kept for that cashier, carries a sale from
scan to change, and gives way to the product language at the lock, while the
receipt of that sale prints in the shop's Arabic, byte for byte; and a shop with
two live branches asks the till which one it sells from."""

import unittest

from receipt_queue import PrintingTillCase, can_run_print_server
from till_window import ENTER, F2, LOCK_TITLE, WATER, TillTestCase


def root(case):
    return case.till.run("return [document.documentElement.lang, document.documentElement.dir]")


def urdu_cashier_sells_water(case):
    """From the lock screen: the cashier picks Urdu and sells a bottle of water for cash, in Urdu from the scan to the change."""
    case.till.button("كاشير", timeout=60)
    case.till.button("اردو")
    case.till.wait("document.documentElement.lang === 'ur'")
    case.assertEqual(root(case), ["ur", "rtl"])
    case.till.wait_text("ابھی کون کام کر رہا ہے؟")
    case.till.type_into(case.till.field("پن"), "2468" + ENTER)
    case.till.wait("document.querySelector('nav.wn-nav')")
    case.assertEqual(root(case), ["ur", "rtl"])
    case.till.button("فروخت کی اسکرین")
    case.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'", timeout=60)
    case.till.wait_text("بارکوڈ اسکین کریں یا چیز تلاش کریں")
    case.assertEqual(case.till.run("return getComputedStyle(document.querySelector('.wn-selling')).direction"), "rtl")
    case.till.type_focused(WATER + ENTER)
    case.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
    case.assertEqual(case.till.run("return [...document.querySelectorAll('table.wn-cart th')].map((h) => h.textContent).slice(0, 2)"),
                     ["چیز", "مقدار"])
    case.till.type_focused(F2)
    case.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
    case.assertEqual(case.till.run("return document.getElementById('wn-payment-title').textContent"), "ادائیگی")
    case.till.type_focused("10.00" + ENTER)
    case.till.wait_text("فروخت مکمل")
    case.till.wait_text("گاہک کو بقایا")
    return case.till.run("return document.querySelector('[aria-labelledby=wn-success-title] p bdi').textContent")



class LanguagesAndBranchesTest(TillTestCase):
    def staff_sign_in(self, name, pin):
        self.till.button(name, timeout=60)
        self.till.type_into(self.till.field("الرقم السري"), pin + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")

    def test_english_survives_a_reload(self):
        self.to_lock_screen()
        self.staff_sign_in("صاحب المتجر", "1357")
        self.till.button("English")
        self.till.wait("document.documentElement.lang === 'en'")
        self.assertEqual(root(self), ["en", "ltr"])
        self.assertEqual(self.till.local_item("wn-web-lang"), "en")
        self.till.wait_text("Point of sale")
        self.till.reload()
        self.till.wait_text("Point of sale")
        self.assertEqual(root(self), ["en", "ltr"])

    def test_a_cashiers_urdu_is_kept_for_that_cashier(self):
        self.to_lock_screen()
        urdu_cashier_sells_water(self)
        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]')")
        # The lock brings the product language back; picking the cashier again brings theirs.
        self.till.button("اسکرین لاک")
        self.till.wait_text(LOCK_TITLE)
        self.assertEqual(root(self), ["ar", "rtl"])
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


@unittest.skipUnless(can_run_print_server(), "the private print server runs as root")
class UrduCashierReceiptTest(PrintingTillCase):
    def test_an_urdu_cashiers_receipt_prints_in_the_shops_arabic(self):
        self.sign_in_owner()
        self.choose_queue(auto_print=True)
        self.till.button("قفل الشاشة")
        self.till.wait_text(LOCK_TITLE)
        number = urdu_cashier_sells_water(self)
        job = self.printer.next_job()
        # The receipt the till builds of that sale in the shop's Arabic: the Urdu payment label would not print.
        expected, built = self.job_built_by_the_till("receipt_job_bytes.mts")
        self.assertEqual(built["invoice"], number)
        self.assertEqual(job, expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
