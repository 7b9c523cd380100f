#!/usr/bin/env python3
"""Purchasing and stock in the real window, as a new user walks it: the owner counts ten coffees onto the shelf,
records a supplier, orders ten more at a lower cost and receives them into a batch; the inventory shows twenty at
the averaged cost, and the batch among those expiring within a year; a stocktake of the drinks scans the coffee eight times and posts; the correction shows among
the coffee's movements, and the stand-in holds every row once the till has pushed."""

import time
import unittest

from till_window import ENTER, TillTestCase

COFFEE = "6281001000031"  # the demo's Arabic coffee, costing 7.20


class StockPurchasingJourneyTest(TillTestCase):
    def sign_in_owner(self):
        self.to_lock_screen()
        self.till.button("صاحب المتجر", timeout=60)
        self.till.type_into(self.till.field("الرقم السري"), "1357" + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")

    def set_value(self, selector, value):
        """Sets a field the way typing does, for inputs (a date) that WebDriver cannot type into reliably."""
        self.till.run(
            "const input = document.querySelector(arguments[0]);"
            "const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set;"
            "setter.call(input, arguments[1]); input.dispatchEvent(new Event('input', { bubbles: true }));",
            selector, value)

    def coffee_row(self):
        return self.till.run(
            "const row = document.querySelector(\"[data-table='stock'] tbody tr button\") && "
            "[...document.querySelectorAll(\"[data-table='stock'] tbody tr\")].find((r) => r.innerText.includes('قهوة'));"
            "return row ? [row.querySelector(\"[data-figure='on-hand']\").innerText, row.querySelector(\"[data-figure='cost']\").innerText] : null")

    def open_coffee(self):
        self.till.button("المنتجات والمخزون")
        self.till.button("المخزون")
        self.till.type_into(self.till.field("ابحث عن منتج"), "قهوة")
        self.till.wait("document.querySelectorAll(\"[data-table='stock'] tbody tr\").length === 1")

    def test_receive_adjust_and_count(self):
        self.sign_in_owner()

        # Ten coffees counted onto the shelf by hand.
        self.open_coffee()
        self.till.button("قهوة عربية")
        self.till.type_into(self.till.field("التغيير (+ أو −)"), "10")
        self.till.button("تعديل")
        self.till.wait("document.querySelector(\"[data-table='movements'] tr[data-reason='count']\")")

        # A supplier, and an order of ten coffees at 4.80 found by a scanned barcode.
        self.till.button("المشتريات والموردون")
        self.till.button("مورد جديد")
        self.till.type_into(self.till.field("المورد"), "مؤسسة البن")
        self.till.button("حفظ")
        self.till.wait_text("مؤسسة البن")
        self.till.button("الطلبات")
        self.till.button("طلب جديد")
        self.till.wait("document.querySelector('select[name=supplier]')?.value")
        self.till.type_into(self.till.field("المنتج (اسم أو رمز أو مسح)"), COFFEE + ENTER)
        self.till.wait("document.querySelectorAll(\"table[data-table='order-lines'] tbody tr[data-line]\").length === 1")
        self.set_value("input[name=line-qty]", "10")
        self.set_value("input[name=line-cost]", "4.80")
        self.till.button("حفظ كمطلوب")

        # Received whole into batch L1 with an expiry.
        self.till.wait("document.querySelector('input[name=receive-qty]')?.value === '10'")
        self.set_value("input[name=receive-batch]", "L1")
        self.set_value("input[name=receive-expiry]", "2027-06-30")
        self.set_value("input[name=supplier-invoice]", "INV-501")
        self.till.button("استلام")
        self.till.wait_text("تم استلام البضاعة.")

        # The inventory shows twenty at the averaged cost of 6.00.
        self.open_coffee()
        self.till.wait("(() => { const r = [...document.querySelectorAll(\"[data-table='stock'] tbody tr\")][0]; "
                       "return r && r.querySelector(\"[data-figure='on-hand']\").innerText === '20'; })()")
        self.assertEqual(self.coffee_row(), ["20", "6.00"])
        self.till.button("قهوة عربية")
        self.till.wait("document.querySelector(\"tr[data-batch='L1'] [data-figure='batch-qty']\")?.innerText === '10'")

        # The batch among those expiring within a year, and in the overview of every batch.
        self.till.button("رجوع")
        self.till.button("قريبة الانتهاء")
        self.till.wait("document.querySelector('input[name=expiry-window]')?.value === '30'")
        self.set_value("input[name=expiry-window]", "365")
        self.till.wait("document.querySelector(\"[data-table='expiring'] tr[data-batch='L1'] [data-figure='batch-qty']\")?.innerText === '10'")
        self.till.button("كل التشغيلات")
        self.till.wait("document.querySelector(\"[data-table='batch-overview'] tr[data-batch='L1'] [data-figure='batch-qty']\")?.innerText === '10'")

        # A stocktake of the drinks: the coffee scanned eight times, then posted.
        self.till.button("الجرد")
        self.till.wait("[...document.querySelectorAll('select[name=stocktake-scope] option')].some((o) => o.textContent === 'مشروبات')")
        self.till.run("const select = document.querySelector('select[name=stocktake-scope]');"
                      "const option = [...select.options].find((o) => o.textContent === 'مشروبات');"
                      "const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;"
                      "setter.call(select, option.value); select.dispatchEvent(new Event('change', { bubbles: true }));")
        self.till.button("بدء جرد")
        self.till.wait("document.activeElement && document.activeElement.name === 'stocktake-scan'")
        for count in range(1, 9):
            self.till.type_focused(COFFEE + ENTER)
            self.till.wait(f"document.body.innerText.includes('عُدّ 1 من')")
        self.till.wait("(() => { const r = document.querySelector(\"table[data-table='count-lines'] tr[data-variance='shortage']\"); "
                       "return r && r.innerText.includes('-12'); })()")
        self.till.button("ترحيل الجرد")
        self.till.wait_text("تم ترحيل الجرد.")

        # The correction among the coffee's movements.
        self.open_coffee()
        self.till.wait("[...document.querySelectorAll(\"[data-table='stock'] tbody tr\")][0]?.querySelector(\"[data-figure='on-hand']\").innerText === '8'")
        self.till.button("قهوة عربية")
        self.till.wait("(() => { const r = document.querySelector(\"[data-table='movements'] tr[data-reason='stocktake']\"); "
                       "return r && r.innerText.includes('-12'); })()")

        # The stand-in holds every row once the till has pushed.
        wanted = {"suppliers", "purchase_orders", "purchase_order_items", "purchase_receipts", "purchase_receipt_items",
                  "product_batches", "stock_movements", "products", "product_units", "stocktakes", "stocktake_items"}
        deadline = time.time() + 90
        tables = set()
        while time.time() < deadline:
            requests = self.cloud.call("GET", "/__double/requests")["requests"]
            tables = {e.get("tableName") for r in requests if r["path"] == "/api/sync/push" and r["status"] == 200
                      for e in (r["body"] or {}).get("events", [])}
            if wanted <= tables:
                break
            time.sleep(0.5)
        self.assertTrue(wanted <= tables, f"missing at the stand-in: {wanted - tables}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
