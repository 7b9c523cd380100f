#!/usr/bin/env python3
"""No printer is not no receipt: on a till with no receipt printer chosen, the last sale printed again is
shown on screen, and its print button hands the sale's receipt to the print dialog (the window's one print
door, watched here: a driven web view opens no dialog). The sale's drawer message does not outlive the
sale, and "print last sale" outlives a visit to another screen."""

import unittest

from till_window import ENTER, TillTestCase

DRAWER_FAILED = "تعذّر فتح الدرج — افتحه يدويًا لإعطاء الباقي"
PRINT_LAST = "طباعة آخر عملية بيع"


class ReceiptOnScreenTest(TillTestCase):
    def test_the_last_sale_is_shown_and_printed_through_the_dialog(self):
        self.sign_in_owner()
        number = self.sell_water_for_cash()
        # No printer took the drawer's pulse: the cashier is told, for this sale only.
        self.till.wait_text(DRAWER_FAILED)
        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]')")
        self.assertNotIn(DRAWER_FAILED, self.till.run("return document.body.innerText"))

        self.till.button("الفواتير")
        self.till.button("شاشة البيع")
        self.till.button(PRINT_LAST)
        self.till.wait("document.querySelector('[data-shown-document]')?.dataset.shownDocument === arguments[0]", number)
        # The panel leaves the scan field its focus: the next scan is not lost.
        self.till.wait("document.activeElement?.id === 'wn-scan-input'")

        self.till.run("window.printed = []; addEventListener('wendrilo:print', (e) => window.printed.push(e.detail))")
        self.till.button("طباعة…")
        # Announced only once the receipt's own document has loaded in its frame.
        self.till.wait("window.printed.length === 1")
        self.assertEqual(self.till.run("return window.printed"), [number])

        self.till.button("إغلاق")
        self.till.wait("!document.querySelector('[data-shown-document]')")
        self.till.wait("document.activeElement?.id === 'wn-scan-input'")


if __name__ == "__main__":
    unittest.main(verbosity=2)
