#!/usr/bin/env python3
"""The header's sync badge in the real window through an outage of the cloud
stand-in: synced, a sale while the cloud is down fails to send (the details
show its outbox rows waiting and when the next try comes), synced again once
the cloud is back; "Sync now" runs a cycle."""

import time
import unittest

from till_window import ENTER, F2, WATER, TillTestCase


class SyncBadgeTest(TillTestCase):
    def badge(self):
        return self.till.run("return document.querySelector('.wn-sync-badge')?.dataset.state ?? null")

    def wait_badge(self, state, timeout=60):
        self.till.wait("document.querySelector('.wn-sync-badge')?.dataset.state === arguments[0]", state, timeout=timeout)

    def detail(self, label):
        return self.till.run(
            "return [...document.querySelectorAll('[role=dialog] dt')].find((dt) => dt.textContent === arguments[0])"
            "?.nextElementSibling.textContent ?? null", label)

    def pulls(self):
        return len([r for r in self.cloud.call("GET", "/__double/requests")["requests"] if r["path"].startswith("/api/sync/pull")])

    def test_the_badge_through_an_outage(self):
        self.to_lock_screen()
        self.till.button("كاشير", timeout=60)
        self.till.type_into(self.till.field("الرقم السري"), "2468" + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")
        self.wait_badge("synced")
        self.assertEqual(self.till.run("return document.querySelector('.wn-sync-badge').textContent"), "تمت المزامنة")

        self.cloud.call("POST", "/__double/outage", {"down": True})
        # A cashier starts on the sales screen, its scan field ready.
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")
        self.till.type_focused(WATER + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.till.type_focused("1.00" + ENTER)
        self.till.wait_text("تم البيع")
        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]')")

        self.wait_badge("error")
        self.assertEqual(self.till.run("return document.querySelector('.wn-sync-badge').textContent"), "فشلت المزامنة")
        self.till.button("فشلت المزامنة")
        self.till.wait("document.querySelector('[role=dialog]')")
        # A one-line cash sale in a Saudi shop: its invoice, item, payment and stock movement, and the
        # invoice's update carrying its e-invoicing stamp.
        self.assertEqual(self.detail("تغييرات بانتظار الإرسال"), "5")
        self.till.wait_text("لا يوجد اتصال بالإنترنت")
        self.till.wait_text("إعادة المحاولة خلال")
        self.till.button("إغلاق")

        self.cloud.call("POST", "/__double/outage", {"down": False})
        self.wait_badge("synced", timeout=90)

        before = self.pulls()
        self.till.button("تمت المزامنة")
        self.till.button("زامن الآن")
        deadline = time.time() + 30
        while self.pulls() == before and time.time() < deadline:
            time.sleep(0.2)
        self.assertGreater(self.pulls(), before, "Sync now ran no cycle")
        self.assertEqual(self.detail("تغييرات بانتظار الإرسال"), "0")


if __name__ == "__main__":
    unittest.main(verbosity=2)
