#!/usr/bin/env python3
"""Past invoices in the real window: a receipt printed again from the invoices screen reaches the private
print queue byte for byte as the sale's own receipt job without the drawer pulse; returning 1 of 3 shows
the refund, and returning more than remains is refused with its text and writes nothing."""

import time
import unittest

from receipt_queue import WATER, PrintingTillCase, can_run_print_server
from till_window import ENTER, F2, TillTestCase

PULSE = bytes([0x1B, 0x70, 0x00, 0x19, 0xFA])


def open_invoice(case, number):
    case.till.button("الفواتير")
    case.till.button(number)
    case.till.wait_text("إرجاع أصناف")


def pushed_rows(case, table):
    requests = case.cloud.call("GET", "/__double/requests")["requests"]
    return [e for r in requests if r["path"] == "/api/sync/push" and r["status"] == 200
            for e in (r["body"] or {}).get("events", []) if e.get("tableName") == table]


@unittest.skipUnless(can_run_print_server(), "the private print server runs as root")
class InvoiceReprintTest(PrintingTillCase):
    def test_a_reprint_is_the_sale_receipt_without_the_pulse(self):
        self.sign_in_owner()
        self.choose_queue(auto_print=True)
        number = self.sell_water_for_cash()
        sale_job = self.printer.next_job()
        self.assertEqual(sale_job.count(PULSE), 1)
        self.till.type_focused(ENTER)

        open_invoice(self, number)
        self.till.button("إعادة طباعة الإيصال")
        self.till.wait_text("أُرسل الإيصال إلى الطابعة.")
        reprint = self.printer.next_job()
        self.assertEqual(reprint, sale_job.replace(PULSE, b"", 1))


class InvoiceReturnTest(TillTestCase):
    def sell_three_waters(self):
        self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'", timeout=60)
        for _ in range(3):
            self.till.type_focused(WATER + ENTER)
        self.till.wait("document.querySelector(\"[data-figure='total'] bdi\")?.textContent === '3.00'")
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.till.type_focused("5.00" + ENTER)
        self.till.wait_text("تم البيع")
        number = self.till.run("return document.querySelector('[aria-labelledby=wn-success-title] p bdi').textContent")
        self.till.type_focused(ENTER)
        return number

    def return_qty(self, qty):
        self.till.button("إرجاع أصناف")
        field = self.till.found("[...document.querySelectorAll('input')].find((i) => (i.getAttribute('aria-label') || '').startsWith('كمية الإرجاع'))")
        self.till.type_into(field, qty)
        reason = self.till.found("[...document.querySelectorAll('option')].find((o) => o.value === 'customer_changed_mind')")
        self.till.driver.command("POST", f"/element/{reason}/click", {})
        self.till.button("تسجيل المرتجع")

    def test_one_of_three_is_refunded_and_more_than_remains_is_refused(self):
        self.sign_in_owner()
        number = self.sell_three_waters()
        open_invoice(self, number)

        self.return_qty("1")
        self.till.wait("document.querySelector(\"[data-figure='refunded']\")")
        refunded = self.till.run("return document.querySelector(\"[data-figure='refunded']\").innerText")
        self.assertIn("1.00", refunded)
        # The invoice read again after the return: a second one starts from what is left.
        self.till.wait_text("مرتجعة جزئياً")

        self.return_qty("3")
        self.till.wait_text("أكثر من المتبقي للإرجاع.")
        # Only the first return was written: the stand-in receives one and no second comes.
        deadline = time.time() + 60
        while time.time() < deadline and not pushed_rows(self, "returns"):
            time.sleep(0.5)
        time.sleep(3)
        self.assertEqual(len(pushed_rows(self, "returns")), 1)
        self.assertEqual(len(pushed_rows(self, "return_items")), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
