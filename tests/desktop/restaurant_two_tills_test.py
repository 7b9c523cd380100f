#!/usr/bin/env python3
"""One table on two tills, each its own program with its own HOME, on the restaurant demo
shop: while the stand-in is down one till adds a dish and takes one off, the other adds
another; once it is back both show the same order, with every dish added on either, none
taken off on either, and the total of those dishes."""

import time
import unittest

from till_window import ENTER, TillTestCase, TillWindow

ORDER_ROWS = "[...document.querySelectorAll('[data-order-of=\"T1\"] tbody tr[data-line]')]"


class RestaurantTwoTillsTest(TillTestCase):
    SEED = "restaurant"

    def signed_in(self, till):
        """Another till signed in as the owner, as this case's own till is."""
        own = self.till
        self.till = till
        try:
            self.sign_in_owner()
        finally:
            self.till = own

    def open_t1(self, till):
        till.button("المطاعم والطاولات")
        till.button("الصالة")
        target = till.found("document.querySelector('button[data-table=\"T1\"]')", timeout=60)
        till.driver.command("POST", f"/element/{target}/click", {})
        till.wait_text("طلب T1")

    def dishes(self, till):
        return sorted(till.run(f"return {ORDER_ROWS}.map((r) => r.querySelector('[data-dish]').textContent.trim())"))

    def add_dish(self, till, name):
        before = len(self.dishes(till))
        till.type_into(till.field("ابحث عن صنف"), name + ENTER)
        till.button("إضافة إلى الطلب")
        till.wait(f"{ORDER_ROWS}.length === arguments[0]", before + 1)

    def remove_dish(self, till, name):
        target = till.found("document.querySelector(`button[aria-label='حذف ${arguments[0]}']`)", name)
        till.driver.command("POST", f"/element/{target}/click", {})

    def synced(self, till):
        """Waits for the badge to say the till is in step, then has it sync once more."""
        till.wait("document.querySelector('.wn-sync-badge')?.textContent === 'تمت المزامنة'", timeout=120)
        badge = till.found("document.querySelector('.wn-sync-badge')")
        till.driver.command("POST", f"/element/{badge}/click", {})
        till.button("زامن الآن")
        till.button("إغلاق")

    def test_an_order_edited_on_two_tills_through_an_outage(self):
        a = self.till
        self.sign_in_owner()
        self.open_t1(a)
        self.add_dish(a, "شاورما")
        self.add_dish(a, "شاي")
        self.synced(a)

        b = TillWindow()
        self.addCleanup(b.close)
        self.signed_in(b)
        self.open_t1(b)
        b.wait(f"{ORDER_ROWS}.length === 2", timeout=60)

        self.cloud.call("POST", "/__double/outage", {"down": True})
        self.add_dish(a, "كباب")
        self.remove_dish(a, "شاي")
        a.wait(f"{ORDER_ROWS}.length === 2")
        self.add_dish(b, "عصير ليمون")
        time.sleep(2)
        self.cloud.call("POST", "/__double/outage", {"down": False})

        expected = sorted(["شاورما دجاج", "كباب لحم", "عصير ليمون"])
        for till in (a, b, a):
            self.synced(till)
        for till in (a, b):
            till.wait(f"{ORDER_ROWS}.length === 3", timeout=60)
            self.assertEqual(self.dishes(till), expected)
            till.wait_text("الإجمالي: 58.00")


if __name__ == "__main__":
    unittest.main(verbosity=2)
