#!/usr/bin/env python3
"""A shift in the real window: the owner chooses the private print server's raw
queue and opens a shift with a float of 100.00; the cashier sells; the owner closes
with a blind count and prints the report. The bytes the queue received are the
shift-report job the till's own builder makes for that shift from its database,
variance label included."""

import unittest

from receipt_queue import PrintingTillCase, can_run_print_server
from till_window import ENTER

DRAWER_KICK = bytes([0x1B, 0x70, 0x00, 0x19, 0xFA])


@unittest.skipUnless(can_run_print_server(), "the private print server runs as root")
class ShiftJourneyTest(PrintingTillCase):
    def lock_and_sign_in(self, name, pin):
        self.till.button("قفل الشاشة")
        self.till.wait_text("من يعمل الآن؟")
        self.sign_in_as(name, pin)

    def count_blind(self):
        """The shop's setting for blind counts, written as a synced settings row would land."""
        answer = self.till.driver.run_async(
            "const [sql, params, done] = arguments;"
            "window.__WENDRILO_INTERNALS__.invoke('wendrilo_db_run', { sql, params }).then(() => done(true), (e) => done(String(e)));",
            'INSERT INTO "store_settings" ("uid", "tenant_id", "key", "value", "created_at", "updated_at") VALUES (?, ?, ?, ?, ?, ?)',
            ["journey-blind-count", self.demo["tenantUid"], "shifts.blind_count", "true", "2026-01-01T00:00:00.000Z", "2026-01-01T00:00:00.000Z"])
        self.assertIs(answer, True, answer)

    def field_named(self, name):
        return self.till.found("document.querySelector(`[name=\"${arguments[0]}\"]`)", name)

    def test_the_owner_opens_the_cashier_sells_and_the_closed_shift_prints_its_report(self):
        self.sign_in_owner()
        self.count_blind()
        self.choose_queue(auto_print=False)

        self.till.button("الورديات")
        self.till.wait_text("فتح وردية", timeout=60)
        self.till.type_into(self.field_named("opening-cash"), "100" + ENTER)
        self.till.wait_text("فُتحت الوردية.")

        self.lock_and_sign_in("كاشير", "2468")
        self.sell_water_for_cash()
        # Without automatic printing a cash sale only opens the drawer.
        self.assertEqual(self.printer.next_job(), DRAWER_KICK)
        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]')")

        self.lock_and_sign_in("صاحب المتجر", "1357")
        self.till.button("الورديات")
        # A blind count: the drawer's expected cash shows only once a count is typed.
        self.till.wait_text("يظهر بعد إدخال العدّ", timeout=60)
        self.till.type_into(self.field_named("counted-cash"), "100" + ENTER)
        self.till.wait("document.querySelector('[role=dialog]')")
        self.till.button("أغلق الوردية")
        self.till.wait_text("أُغلقت الوردية.")

        self.till.button("طباعة التقرير")
        self.till.wait_text("أُرسل تقرير الوردية إلى الطابعة.")
        job = self.printer.next_job()
        expected, figures = self.job_built_by_the_till("shift_report_bytes.mts")
        # Counted 100.00 against the float and the cash sale: the report names a shortage.
        self.assertEqual(figures["variance"], "short")
        self.assertEqual(job, expected)
        self.assertEqual(self.printer.jobs, [])


if __name__ == "__main__":
    unittest.main()
