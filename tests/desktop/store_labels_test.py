#!/usr/bin/env python3
"""Shelf labels in the real window: water scanned into the labels tab, its count set to 2, printed on the
private print queue as one job holding the label twice, with its price and barcode, and a cut."""

import unittest

from receipt_queue import WATER, PrintingTillCase, can_run_print_server
from till_window import ENTER

CUT = bytes([0x1D, 0x56])


@unittest.skipUnless(can_run_print_server(), "the private print server runs as root")
class ShelfLabelsTest(PrintingTillCase):
    def test_two_labels_of_a_scanned_product_reach_the_queue(self):
        self.sign_in_owner()
        self.choose_queue(auto_print=False)
        self.till.button("المنتجات والمخزون")
        self.till.button("الملصقات")
        search = self.till.found("document.querySelector('input[name=chooser-search]')")
        self.till.type_into(search, WATER + ENTER)
        # The count typed over the one shown: a field emptied and left shows its last count again, and
        # typing after that would append to it.
        self.till.found("document.querySelector('input[name=count-0]')")
        self.till.run("const count = document.querySelector('input[name=count-0]'); count.focus(); count.select();")
        self.till.type_focused("2")
        self.till.button("طباعة الملصقات")
        self.till.wait_text("أُرسلت الملصقات إلى الطابعة.")
        job = self.printer.next_job()
        self.assertEqual(job.count(b"1.00 SAR"), 2)
        self.assertEqual(job.count(WATER.encode()), 2)
        self.assertEqual(job.count(CUT), 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
