#!/usr/bin/env python3
"""A sale paid with a gift card, in the real window, by keyboard: the card issued by the cloud (its code
kept only as a hash), a mistyped code refused, the card's code scanned as a keyboard-wedge scanner types
it, the sale completed; the invoice's payment names the card, and the card holds less at the next sale."""

import hashlib
import unittest

from till_window import ENTER, F2, WATER, TillTestCase

F8 = "\ue038"
JUICE = "6281001000024"
AT = "2026-01-01T00:00:00.000Z"
GIFT = "01JGIFTCARD000000000000001"
# As printed on the card; the shop keeps SHA-256 of it with the grouping taken out, upper-cased.
CODE = "GIFT-7000-1234-5678-4321"
READ = ("const [sql, params, done] = arguments;"
        "window.__WENDRILO_INTERNALS__.invoke('wendrilo_db_select', { sql, params }).then(done, (e) => done(String(e)));")


class GiftCardJourneyTest(TillTestCase):
    def select(self, sql, *params):
        rows = self.till.driver.run_async(READ, sql, list(params))
        self.assertIsInstance(rows, list, rows)
        return rows

    def figure(self, name):
        return self.till.run("return document.querySelector(`[data-figure='${arguments[0]}'] bdi`)?.textContent", name)

    def find_card(self, typed):
        """With the payment dialog open: F8, then the code as a scanner types it, and Enter. A code the field
        still holds is selected, so the scan replaces it."""
        self.till.type_focused(F8)
        self.till.wait("document.activeElement && document.activeElement.name === 'gift-card-code'")
        self.till.type_focused(typed + ENTER)

    def test_a_sale_paid_with_a_gift_card_by_keyboard(self):
        tenant = self.demo["tenantUid"]
        code_hash = hashlib.sha256(CODE.replace("-", "").encode()).hexdigest()
        self.cloud.call("POST", "/__double/sync/rows", {"tenantUid": tenant, "tableName": "gift_cards", "rows": [
            {"uid": GIFT, "code_hash": code_hash, "last4": "4321", "issued_amount": 5000, "currency": "SAR",
             "status": "active", "expires_on": None, "customer_uid": None, "created_at": AT, "updated_at": AT}]})
        self.cloud.call("POST", "/__double/sync/rows", {"tenantUid": tenant, "tableName": "stored_value_ledger", "rows": [
            {"uid": "01JGIFTISSUE00000000000001", "holder_kind": "gift_card", "holder_uid": GIFT, "amount_delta": 5000,
             "currency": "SAR", "reason": "issue", "created_at": AT}]})

        self.to_lock_screen()
        self.sign_in_as("كاشير", "2468")
        self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'", timeout=60)
        self.till.type_focused(WATER + ENTER)
        self.till.type_focused(JUICE + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 2")
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")

        # A code no card has is refused in the dialog, which stays open.
        self.find_card("GIFT-7000-1234-5678-0000")
        self.till.wait_text("لا توجد بطاقة هدية بهذا الرمز.")
        self.assertTrue(self.till.run("return !!document.querySelector('[role=dialog]')"))

        # Scanned in lower case with spaces, it is the card: its tender takes the whole 4.50 and the focus.
        self.find_card("gift 7000 1234 5678 4321")
        self.till.wait("document.activeElement && document.activeElement.name === 'tender-1'")
        self.assertEqual(self.till.run("return document.activeElement.value"), "4.50")
        facts = self.till.run("return document.querySelector('[data-gift-card]').innerText")
        self.assertIn("4321", facts)
        self.assertIn("50.00", facts)

        self.till.type_focused(ENTER)
        self.till.wait_text("تم البيع")
        number = self.till.run("return document.querySelector('[aria-labelledby=wn-success-title] p bdi').textContent")

        payments = self.select(
            'SELECT p."method", p."amount", p."ref_number" FROM "invoice_payments" AS p '
            'JOIN "invoices" AS i ON i."uid" = p."invoice_uid" WHERE i."invoice_number" = ? AND p."amount" > 0', number)
        self.assertEqual(payments, [{"method": "store_credit", "amount": 450, "ref_number": f"sv:gift_card:{GIFT}:4321"}])
        balance = self.select('SELECT SUM("amount_delta") AS "balance" FROM "stored_value_ledger" '
                              'WHERE "holder_kind" = \'gift_card\' AND "holder_uid" = ?', GIFT)
        self.assertEqual(balance, [{"balance": 4550}])

        # At the next sale the card shows what it holds now.
        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]') && document.activeElement.id === 'wn-scan-input'")
        self.till.type_focused(WATER + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.find_card(CODE)
        self.till.wait("document.activeElement && document.activeElement.name === 'tender-1'")
        self.assertIn("45.50", self.till.run("return document.querySelector('[data-gift-card]').innerText"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
