#!/usr/bin/env python3
"""A table served from a fresh till on the restaurant demo shop, in the real window, as a
new user walks it: the kitchen printer chosen in Settings, table T1 opened, two dishes
added (one with an extra), sent to the kitchen (the queue receives the kitchen ticket
byte for byte), marked ready on the kitchen screen, sent to the till, sold there from the
held cart "T1" for cash; the order closes and T1 is free again."""

import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

from receipt_queue import PROGRAM, REPO, PrintingTillCase, can_run_print_server
from till_window import ENTER, F2

KITCHEN_SENT = "أُرسلت الأصناف إلى المطبخ."
ORDER_ROWS = "document.querySelectorAll('[data-order-of=\"T1\"] tbody tr[data-line]')"


@unittest.skipUnless(can_run_print_server(), "the private print server needs root and cupsd")
class RestaurantJourneyTest(PrintingTillCase):
    SEED = "restaurant"

    def click(self, script, *args, timeout=30):
        element = self.till.found(script, *args, timeout=timeout)
        self.till.driver.command("POST", f"/element/{element}/click", {})

    def choose_kitchen_printer(self):
        self.till.button("الإعدادات")
        self.till.button("الأجهزة", timeout=60)
        self.click("[...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'طابعة المطبخ')"
                   "?.control?.querySelector(`option[value='${arguments[0]}']`)", self.printer.queue, timeout=60)
        self.till.wait("[...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'طابعة المطبخ')"
                       "?.control?.value === arguments[0]", self.printer.queue)

    def order_rows(self):
        return self.till.run(f"return {ORDER_ROWS}.length")

    def add_dish(self, search, extra=None):
        """Finds the dish by name, picks its extra, and adds it to the order."""
        before = self.order_rows()
        self.till.type_into(self.till.field("ابحث عن صنف"), search + ENTER)
        self.till.found("[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'إضافة إلى الطلب')")
        if extra:
            self.click("[...document.querySelectorAll('label')].find((l) => l.textContent.includes(arguments[0]))"
                       "?.querySelector('input[type=checkbox]')", extra)
            self.till.wait("[...document.querySelectorAll('label')].find((l) => l.textContent.includes(arguments[0]))"
                           "?.querySelector('input').checked", extra)
        self.till.button("إضافة إلى الطلب")
        self.till.wait(f"{ORDER_ROWS}.length === arguments[0]", before + 1)

    def kitchen_ticket(self):
        data_home = self.till.tmp / "home" / ".local" / "share"
        tenant = self.demo["tenantUid"]
        out = Path(tempfile.mkdtemp(prefix="wendrilo-kitchen-job-")) / "jobs.json"
        env = dict(os.environ, WENDRILO_DOORS=str(PROGRAM.parent / "wendrilo-doors"))
        subprocess.run(
            ["npx", "--no-install", "tsx", str(REPO / "tests" / "desktop" / "kitchen_ticket_bytes.mts"), str(data_home),
             f"wendrilo-{tenant}.sqlite3", tenant, str(out)],
            cwd=REPO, env=env, check=True, timeout=120, capture_output=True, text=True)
        return [[bytes.fromhex(job) for job in jobs] for jobs in json.loads(out.read_text())["candidates"]]

    def test_a_table_from_the_floor_through_the_kitchen_to_the_till(self):
        self.sign_in_owner()
        self.choose_kitchen_printer()

        self.till.button("المطاعم والطاولات")
        self.click("document.querySelector('button[data-table=\"T1\"]')", timeout=60)
        self.till.wait_text("طلب T1")
        self.add_dish("شاورما", extra="جبنة إضافية")
        self.add_dish("كباب")
        self.till.wait_text("الإجمالي: 53.00")

        self.till.button("إرسال للمطبخ")
        self.till.wait_text(KITCHEN_SENT)
        printed = self.printer.next_job()
        built = self.kitchen_ticket()
        self.assertTrue(any(jobs == [printed] for jobs in built),
                        f"the queue received a kitchen ticket the till's order does not give:\n{printed!r}\n{built!r}")
        self.assertIn("T1".encode(), printed)

        # The kitchen's wall screen: full screen, the dishes sent, one marked ready.
        self.till.button("شاشة المطبخ")
        self.till.wait("document.querySelector('.wn-kitchen-screen') && !document.querySelector('nav.wn-nav')", timeout=60)
        self.till.wait_text("شاورما دجاج (جبنة إضافية)")
        self.till.wait_text("كباب لحم")
        self.till.button("تم التجهيز")
        self.till.wait("[...document.querySelectorAll('.wn-kitchen-screen button[aria-pressed=true]')].length === 1")
        # The wall screen has no shell: its own button leads back.
        self.till.button("العودة إلى الرئيسية")
        self.till.wait("document.querySelector('nav.wn-nav')")

        # Back on the floor: the order goes to the till.
        self.till.button("المطاعم والطاولات")
        self.click("document.querySelector('button[data-table=\"T1\"]')", timeout=60)
        self.till.button("إرسال للصندوق")
        self.till.wait_text("أُرسل الطلب إلى الصندوق.")

        # The till: the held cart "T1", sold for cash.
        self.till.button("شاشة البيع")
        self.click("[...document.querySelectorAll('button')].find((b) => b.textContent.includes('(F6)') && b.textContent.trim().endsWith('1'))",
                   timeout=60)
        self.till.wait("[...document.querySelectorAll('.wn-held tbody tr')].some((row) => row.innerText.includes('T1'))")
        self.till.button("استئناف")
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 2")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.till.type_focused("60.00")
        self.till.wait("document.querySelector(\"[data-figure='change'] bdi\")?.textContent === '7.00'")
        self.till.type_focused(ENTER)
        self.till.wait_text("تم البيع")
        self.till.type_focused(ENTER)

        # The order closed with the sale: T1 is available again, with no order on it.
        self.till.button("المطاعم والطاولات")
        self.till.button("الصالة")
        self.till.wait("document.querySelector('button[data-table=\"T1\"]')?.innerText.includes('متاحة')", timeout=60)
        self.assertIsNone(self.till.run("return document.querySelector('button[data-table=\"T1\"] [data-order-summary]')"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
