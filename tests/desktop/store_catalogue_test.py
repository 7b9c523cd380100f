#!/usr/bin/env python3
"""The catalogue as a new owner keeps it, in the real window: a product with two units and their
barcodes, each unit scanned at the till at its own price; a second product with a barcode the first
holds refused naming it with nothing written; the code free again once the first is deleted; the
writes at the stand-in with the staff member who made them."""

import time
import unittest

from till_window import ENTER, TillTestCase

BOTTLE = "6289990000016"
CARTON = "6289990000023"
NAME = "حليب الواحة"


class StoreCatalogueTest(TillTestCase):
    def sign_in_owner(self):
        self.to_lock_screen()
        self.till.button("صاحب المتجر", timeout=60)
        self.till.type_into(self.till.field("الرقم السري"), "1357" + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")

    def unit_cell(self, index, column):
        return self.till.found("document.querySelector(`input[name='unit-${arguments[0]}-${arguments[1]}']`)", index, column)

    def new_product(self, name, units):
        self.till.button("منتج جديد")
        self.till.type_into(self.till.field("الاسم بالعربية"), name)
        for index, (unit, barcode, factor, price) in enumerate(units):
            if index > 0:
                self.till.button("إضافة وحدة")
                self.type_cell(index, "factor", factor)
            self.type_cell(index, "unitName", unit)
            # The scanner types the code and Enter into the unit's barcode field; the form is not sent.
            self.type_cell(index, "barcode", barcode + ENTER)
            self.type_cell(index, "retail", price)
        self.till.button("حفظ")

    def type_cell(self, index, column, text):
        cell = self.unit_cell(index, column)
        # The page scrolls inside the shell's main, which the driver's clear does not scroll by itself.
        self.till.run("document.querySelector(`input[name='unit-${arguments[0]}-${arguments[1]}']`).scrollIntoView({ block: 'center' })", index, column)
        self.till.driver.command("POST", f"/element/{cell}/clear", {})
        self.till.type_into(cell, text)

    def product_count(self):
        return self.till.run("return document.querySelectorAll('[data-list=products] tbody tr[data-product]').length")

    def test_two_units_scanned_at_their_prices_and_a_held_barcode_refused(self):
        self.sign_in_owner()
        self.till.button("المنتجات والمخزون")
        self.till.wait("document.querySelector('[data-list=products] tbody tr[data-product]')")
        before = self.product_count()

        self.new_product(NAME, [("علبة", BOTTLE, "1", "2.25"), ("كرتونة", CARTON, "6", "12.00")])
        self.till.wait_text("حُفظ المنتج.")
        self.till.wait("arguments[0] === document.querySelectorAll('[data-list=products] tbody tr[data-product]').length", before + 1)

        self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")
        self.till.type_focused(BOTTLE + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
        self.till.type_focused(CARTON + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 2")
        lines = self.till.run("return [...document.querySelectorAll('table.wn-cart tbody tr')].map((r) => r.innerText)")
        self.assertIn("2.25", lines[0])
        self.assertIn("12.00", lines[1])
        self.till.wait("document.querySelector(\"[data-figure='total'] bdi\")?.textContent === '14.25'")

        self.till.button("المنتجات والمخزون")
        self.till.wait("document.querySelector('[data-list=products] tbody tr[data-product]')")
        self.new_product("لبن الواحة", [("علبة", CARTON, "1", "3.00")])
        self.till.wait_text(f"الرمز {CARTON} مستخدم للوحدة «كرتونة» من المنتج «{NAME}». لم يُحفظ شيء.")
        self.till.found("document.querySelector('[data-action=close-product]')")
        self.till.run("document.querySelector('[data-action=close-product]').click()")
        self.till.wait("!document.querySelector('[data-action=close-product]')")
        self.till.wait("arguments[0] === document.querySelectorAll('[data-list=products] tbody tr[data-product]').length", before + 1)

        # Deleting the first frees its codes.
        self.till.type_into(self.till.field("ابحث بالاسم أو رمز الصنف أو الباركود"), BOTTLE + ENTER)
        self.till.wait_text("تعديل المنتج")
        self.till.button("حذف")
        self.till.found("document.querySelector('[data-action=confirm-delete]')")
        self.till.run("document.querySelector('[data-action=confirm-delete]').click()")
        self.till.wait_text("حُذف المنتج.")
        self.new_product("لبن الواحة", [("علبة", CARTON, "1", "3.00")])
        self.till.wait_text("حُفظ المنتج.")

        # The stand-in holds the product's rows with the owner who wrote them.
        owner_uid = next(s["uid"] for s in self.demo["staff"] if s["role"] == "owner")
        deadline = time.time() + 60
        events = []
        while time.time() < deadline:
            requests = self.cloud.call("GET", "/__double/requests")["requests"]
            events = [e for r in requests if r["path"] == "/api/sync/push" and r["status"] == 200
                      for e in (r["body"] or {}).get("events", []) if e.get("tableName") in ("products", "product_units")]
            deleted = [e for e in events if e["tableName"] == "products" and e.get("payload", {}).get("deleted_at")]
            if deleted and len({e["payload"].get("name_ar") for e in events if e["tableName"] == "products"}) == 2:
                break
            time.sleep(0.5)
        self.assertTrue(deleted, "the delete never reached the stand-in")
        self.assertEqual(deleted[0]["payload"]["deleted_by_staff_uid"], owner_uid)
        self.assertTrue(all(e["payload"].get("updated_by_staff_uid") == owner_uid for e in events), events)


if __name__ == "__main__":
    unittest.main(verbosity=2)
