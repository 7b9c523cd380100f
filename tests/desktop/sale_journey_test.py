#!/usr/bin/env python3
"""A sale from a fresh till, in the real window, as a new user walks it: the shop
signed in, the cashier at the lock screen, two items scanned by a keyboard-wedge
scanner, cash taken by keyboard, the invoice listed, its events at the stand-in."""

import time
import unittest

from till_window import ELEMENT, ENTER, F2, LOCK_TITLE, WATER, TillTestCase

F7 = "\ue037"
DATES = "01JONLINEDATES000000000000"
DATES_BOX = "01JONLINEDATESBOX000000000"
JUICE = "6281001000024"
ARROW_UP = "\ue013"
AT = "2026-01-01T00:00:00.000Z"
# The cart's selected line, whether it stands in the visible part of the cart's box, and how far the box is scrolled.
SELECTED = """(() => {
  const box = document.querySelector('.wn-cart-box');
  const line = box && box.querySelector('tbody tr[aria-selected="true"]');
  if (!line) return null;
  const [outer, inner] = [box.getBoundingClientRect(), line.getBoundingClientRect()];
  return { line: Number(line.dataset.line), inView: inner.top >= outer.top - 1 && inner.bottom <= outer.bottom + 1, scrollTop: box.scrollTop };
})()"""


class SaleJourneyTest(TillTestCase):
    def rows(self):
        return self.till.run("return document.querySelectorAll('table.wn-cart tbody tr').length")

    def figure(self, name):
        return self.till.run("return document.querySelector(`[data-figure='${arguments[0]}'] bdi`)?.textContent", name)

    def sign_in_cashier(self):
        self.to_lock_screen()
        # The staff list comes with the shop's first snapshot.
        self.till.button("كاشير", timeout=60)
        pin = self.till.field("الرقم السري")
        self.till.type_into(pin, "1111" + ENTER)
        self.till.wait_text("الرمز السري غير صحيح.")
        self.assertEqual(self.till.run("return document.querySelectorAll('nav').length"), 0)
        self.till.type_into(self.till.field("الرقم السري"), "2468" + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")

    def seed_products(self, count):
        """Products with one unit each, written as synced catalogue rows land; answers their barcodes."""
        codes = [f"2900000{n:06d}" for n in range(count)]
        run = ("const [sql, params, done] = arguments;"
               "window.__WENDRILO_INTERNALS__.invoke('wendrilo_db_run', { sql, params }).then(() => done(true), (e) => done(String(e)));")
        tenant = self.demo["tenantUid"]
        for table, columns, row in (
            ("products", ("uid", "tenant_id", "name_ar", "name_en", "barcode", "cost_price", "unit", "is_active", "kind", "created_at", "updated_at"),
             lambda n, code: [f"JOURNEYP{n:06d}", tenant, f"صنف {n}", f"Item {n}", code, 50, "piece", 1, "standard", AT, AT]),
            ("product_units", ("uid", "tenant_id", "product_uid", "unit_name", "barcode", "conversion_factor", "price_retail", "is_base_unit", "is_default", "created_at", "updated_at"),
             lambda n, code: [f"JOURNEYU{n:06d}", tenant, f"JOURNEYP{n:06d}", "piece", code, 1, 100 + n, 1, 1, AT, AT]),
        ):
            values = ", ".join("(" + ", ".join("?" for _ in columns) + ")" for _ in codes)
            names = ", ".join(f'"{c}"' for c in columns)
            params = [v for n, code in enumerate(codes) for v in row(n, code)]
            answer = self.till.driver.run_async(run, f'INSERT INTO "{table}" ({names}) VALUES {values}', params)
            self.assertIs(answer, True, answer)
        return codes

    def test_a_long_cart_keeps_its_line_in_view_and_scrolls_under_the_pointer(self):
        self.sign_in_cashier()
        codes = self.seed_products(30)
        self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")
        for count, code in enumerate(codes, start=1):
            self.till.type_focused(code + ENTER)
            self.till.wait(f"document.querySelectorAll('table.wn-cart tbody tr').length === {count}")
        # The box is clipped while scanning; each scanned line is brought into view all the same.
        self.till.wait(f"{SELECTED}?.line === {len(codes) - 1} && {SELECTED}.inView")
        self.assertGreater(self.till.run(f"return {SELECTED}")["scrollTop"], 0)

        # The arrow keys walk back to the first line, and the box follows.
        self.till.type_focused(ARROW_UP * len(codes))
        self.till.wait(f"{SELECTED}?.line === 0 && {SELECTED}.inView")
        first = self.till.run(f"return {SELECTED}")

        # With the pointer over it, the wheel scrolls the cart.
        box = self.till.found("document.querySelector('.wn-cart-box')")
        self.till.driver.command("POST", "/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": [{"type": "pointerMove", "origin": {ELEMENT: box}, "x": 0, "y": 0, "duration": 0}]},
        ]})
        self.till.driver.command("POST", "/actions", {"actions": [
            {"type": "wheel", "id": "wheel",
             "actions": [{"type": "scroll", "origin": {ELEMENT: box}, "x": 0, "y": 0, "deltaX": 0, "deltaY": 400, "duration": 0}]},
        ]})
        self.till.wait(f"document.querySelector('.wn-cart-box').scrollTop > {first['scrollTop'] + 100}")

    def test_a_cash_sale_from_scan_to_the_invoices_list(self):
        self.sign_in_cashier()
        self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")

        self.till.type_focused(WATER + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
        self.till.type_focused(JUICE + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 2")
        self.assertEqual(self.figure("total"), "4.50")

        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.till.type_focused("10.00")
        self.till.wait("document.querySelector(\"[data-figure='change'] bdi\")?.textContent === '5.50'")
        self.till.type_focused(ENTER)
        self.till.wait_text("تم البيع")
        self.assertEqual(self.figure("change"), "5.50")
        number = self.till.run("return document.querySelector('[role=dialog] p bdi').textContent")
        self.assertRegex(number, r"^[A-Z0-9]+-\d{6}-0001$")
        self.assertIn(time.strftime("%y%m%d"), number)
        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]') && document.activeElement.id === 'wn-scan-input'")
        self.assertEqual(self.rows(), 0)

        self.till.button("الفواتير")
        self.till.wait_text(number)
        row = self.till.run(
            "return [...document.querySelectorAll('tr[data-invoice]')].map((r) => r.innerText)")
        self.assertEqual(len(row), 1)
        self.assertIn("4.50", row[0])
        self.assertIn("نقداً", row[0])

        # The stand-in holds the sale's events once the till has pushed them.
        deadline = time.time() + 60
        while time.time() < deadline:
            requests = self.cloud.call("GET", "/__double/requests")["requests"]
            pushed = [r for r in requests if r["path"] == "/api/sync/push" and r["status"] == 200
                      and any(e.get("tableName") == "invoices" and e.get("payload", {}).get("invoice_number") == number
                              for e in (r["body"] or {}).get("events", []))]
            if pushed:
                break
            time.sleep(0.5)
        self.assertTrue(pushed, "the sale's events never reached the stand-in")
        tables = {e["tableName"] for r in pushed for e in r["body"]["events"]}
        self.assertTrue({"invoices", "invoice_items", "invoice_payments"} <= tables, tables)

    def test_a_paid_online_order_sold_at_the_till_and_linked(self):
        tenant = self.demo["tenantUid"]
        stamp = "2026-01-01T00:00:00.000Z"
        # A product of the shop's catalogue that the storefront sold, in the snapshot the till will load.
        self.cloud.call("POST", "/__double/sync/rows", {"tenantUid": tenant, "tableName": "products", "rows": [
            {"uid": DATES, "name_ar": "تمر", "name_en": "Dates", "cost_price": 600, "is_active": 1,
             "created_at": stamp, "updated_at": stamp}]})
        self.cloud.call("POST", "/__double/sync/rows", {"tenantUid": tenant, "tableName": "product_units", "rows": [
            {"uid": DATES_BOX, "product_uid": DATES, "unit_name": "علبة", "conversion_factor": 1, "price_retail": 1300,
             "is_base_unit": 1, "is_default": 1, "created_at": stamp, "updated_at": stamp}]})
        self.cloud.call("POST", "/__double/orders", {"tenantUid": tenant, "orders": [
            {"uid": "order-cancelled", "status": "cancelled", "customerName": "علي", "total": 100,
             "items": [{"name": "ماء", "quantity": 1, "price": 100}]},
            {"uid": "order-1", "status": "accepted", "customerName": "سارة", "total": 1550, "paid": True,
             "items": [{"name": "تمر", "quantity": 1, "price": 1200, "productUid": DATES, "unitUid": DATES_BOX},
                       {"name": "توصيل", "quantity": 1, "price": 350}]}]})

        self.sign_in_cashier()
        self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")
        self.till.type_focused(F7)
        # Only the order that can still be sold is offered; Enter on it makes it the sale.
        self.till.wait("document.activeElement && document.activeElement.name === 'take-order'")
        self.assertEqual(self.till.run("return [...document.querySelectorAll('[data-order]')].map((o) => o.dataset.order)"),
                         ["order-1"])
        self.till.type_focused(ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 2")
        self.till.wait_text("أُضيف الطلب الإلكتروني إلى البيع.")
        self.assertEqual(self.figure("total"), "15.50")

        # The order was paid at the storefront: its payment stands first, and Enter completes the sale.
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-1'")
        self.assertEqual(self.till.run("return document.querySelector('[name=tender-0]').value"), "15.50")
        self.till.type_focused(ENTER)
        self.till.wait_text("تم البيع")
        number = self.till.run("return document.querySelector('[role=dialog] p bdi').textContent")

        deadline = time.time() + 30
        while time.time() < deadline:
            order = next(o for o in self.cloud.call("GET", f"/__double/orders?tenantUid={tenant}")["orders"]
                         if o["uid"] == "order-1")
            if order["invoiceUid"]:
                break
            time.sleep(0.5)
        self.assertEqual(order["status"], "completed")
        self.assertTrue(order["invoiceUid"], "the till never told the stand-in which invoice sold the order")

        self.till.type_focused(ENTER)
        self.till.button("الفواتير")
        self.till.wait_text(number)
        row = self.till.run(
            "return [...document.querySelectorAll('tr[data-invoice]')].map((r) => r.innerText)")
        self.assertIn("15.50", row[0])
        self.assertIn("إلكتروني", row[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)
