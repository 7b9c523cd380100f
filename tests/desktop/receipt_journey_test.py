#!/usr/bin/env python3
"""Receipts at the till, in the real window: the owner chooses the private print
server's raw queue in Settings and turns on automatic printing; a cash sale then
reaches the queue as one receipt job with the drawer pulse before the cut, byte for
byte the job the till's builder makes of that sale from its database; with the
queue refusing jobs the cashier sees the print failure and the drawer message, and
the sale stands."""

import time
import unittest

from receipt_queue import PrintingTillCase, can_run_print_server
from till_window import ENTER

PULSE = bytes([0x1B, 0x70, 0x00, 0x19, 0xFA])
CUT = bytes([0x1D, 0x56])


@unittest.skipUnless(can_run_print_server(), "the private print server runs as root")
class ReceiptJourneyTest(PrintingTillCase):
    def test_a_cash_sale_prints_on_the_chosen_queue_byte_for_byte(self):
        self.sign_in_owner()
        self.choose_queue(auto_print=True)

        number = self.sell_water_for_cash()
        job = self.printer.next_job()
        # The pulse goes out once, between the final feed and the cut.
        self.assertEqual(job.count(PULSE), 1)
        self.assertLess(job.index(PULSE), job.rindex(CUT))
        # Byte for byte the job the till's builder makes of that sale as its database holds it.
        expected, built = self.job_built_by_the_till("receipt_job_bytes.mts")
        self.assertEqual(built["invoice"], number)
        self.assertEqual(job, expected)
        # One receipt a sale: the screen printed it again on every render once.
        time.sleep(3)
        self.assertEqual(self.printer.jobs, [])

    def test_a_refusing_queue_is_told_and_the_sale_stands(self):
        self.sign_in_owner()
        self.choose_queue(auto_print=True)
        self.printer.cups("/usr/sbin/cupsreject")
        try:
            second = self.sell_water_for_cash()
            self.till.wait_text("تعذّرت الطباعة — الفاتورة محفوظة")
            self.till.wait_text("تعذّر فتح الدرج — افتحه يدويًا لإعطاء الباقي")
        finally:
            self.printer.cups("/usr/sbin/cupsaccept")
        self.till.type_focused(ENTER)
        self.till.button("الفواتير")
        self.till.wait_text(second)
        self.assertEqual(self.printer.jobs, [])


if __name__ == "__main__":
    unittest.main()
