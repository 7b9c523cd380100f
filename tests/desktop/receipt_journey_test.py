#!/usr/bin/env python3
"""Receipts at the till, in the real window: the owner chooses the private print
server's raw queue in Settings and turns on automatic printing; a cash sale then
reaches the queue as one receipt job with the drawer pulse before the cut; with the
queue refusing jobs the cashier sees the print failure and the drawer message, and
the sale stands."""

import os
import socket
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

from till_window import ENTER, REPO, TillTestCase

F2 = "\ue032"
WATER = "6281001000017"
PULSE = bytes([0x1B, 0x70, 0x00, 0x19, 0xFA])
CUT = bytes([0x1D, 0x56])
CUPSD = REPO / "scripts" / "test-cupsd"


class PrintServer:
    """scripts/test-cupsd's server, and the socket its raw queue prints to."""

    def __init__(self):
        self.state = Path(tempfile.mkdtemp(prefix="wendrilo-receipt-cups-"))
        subprocess.run([str(CUPSD), "start", str(self.state)], check=True)
        env = dict(line.split("=", 1) for line in (self.state / "env").read_text().splitlines() if "=" in line)
        self.server = env["CUPS_SERVER"]
        self.queue = env["WENDRILO_TEST_QUEUE"]
        self.jobs = []
        self.listener = socket.create_server(("127.0.0.1", int(env["WENDRILO_TEST_LISTEN_PORT"])))
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                chunks = []
                while chunk := connection.recv(65536):
                    chunks.append(chunk)
                self.jobs.append(b"".join(chunks))

    def next_job(self, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.jobs:
                return self.jobs.pop(0)
            time.sleep(0.1)
        raise AssertionError("no job reached the printer")

    def cups(self, command):
        subprocess.run([command, "-h", self.server, self.queue], check=True)

    def close(self):
        self.listener.close()
        subprocess.run([str(CUPSD), "stop", str(self.state)], check=False)


@unittest.skipUnless(os.geteuid() == 0 and Path("/usr/sbin/cupsd").exists(), "the private print server runs as root")
class ReceiptJourneyTest(TillTestCase):
    def setUp(self):
        self.printer = PrintServer()
        self.addCleanup(self.printer.close)
        # Only this server: no user or system print configuration reaches the program.
        os.environ["CUPS_SERVER"] = self.printer.server
        os.environ["CUPS_SERVERROOT"] = tempfile.mkdtemp(prefix="wendrilo-cups-client-")
        os.environ.pop("PRINTER", None)
        os.environ.pop("LPDEST", None)
        super().setUp()

    def choose_queue_and_auto_print(self):
        self.till.button("الإعدادات")
        self.till.wait_text("رسالة رأس الإيصال", timeout=60)
        queue = self.printer.queue
        option = self.till.found(
            "[...document.querySelectorAll('option')].find((o) => o.value === arguments[0])", queue, timeout=30)
        self.till.driver.command("POST", f"/element/{option}/click", {})
        box = self.till.found(
            "[...document.querySelectorAll('label')].find((l) => l.textContent.includes('طباعة تلقائية'))?.querySelector('input')")
        self.till.driver.command("POST", f"/element/{box}/click", {})
        self.till.button("حفظ")
        self.till.wait_text("تم الحفظ.")

    def sell_water_for_cash(self, navigate=True):
        if navigate:
            self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'", timeout=60)
        self.till.type_focused(WATER + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.till.type_focused("10.00")
        self.till.type_focused(ENTER)
        self.till.wait_text("تم البيع")
        return self.till.run("return document.querySelector('[role=dialog] p bdi').textContent")

    def test_a_cash_sale_prints_on_the_chosen_queue_and_a_refusing_queue_is_told(self):
        self.sign_in_owner()
        self.choose_queue_and_auto_print()

        number = self.sell_water_for_cash()
        job = self.printer.next_job()
        self.assertTrue(job.startswith(b"\x1b@\x1bt"), job[:8])
        self.assertIn(number.encode("ascii"), job)
        # The pulse goes out once, between the final feed and the cut.
        self.assertEqual(job.count(PULSE), 1)
        self.assertLess(job.index(PULSE), job.rindex(CUT))
        self.assertTrue(job.endswith(CUT + b"\x01"), job[-8:])

        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]')")
        self.printer.cups("/usr/sbin/cupsreject")
        try:
            second = self.sell_water_for_cash(navigate=False)
            self.till.wait_text("تعذّرت الطباعة — الفاتورة محفوظة")
            self.till.wait_text("تعذّر فتح الدرج — افتحه يدويًا لإعطاء الباقي")
        finally:
            self.printer.cups("/usr/sbin/cupsaccept")
        self.assertNotEqual(second, number)
        self.till.type_focused(ENTER)
        self.till.button("الفواتير")
        self.till.wait_text(second)
        self.assertEqual(self.printer.jobs, [])


if __name__ == "__main__":
    unittest.main()
