"""The private print server's raw queue for journeys that print, and a till whose
owner has chosen that queue in Settings."""

import json
import os
import socket
import subprocess
import tempfile
import threading
import time
from pathlib import Path

from till_window import PROGRAM, REPO, WATER, TillTestCase  # noqa: F401 (WATER: the printing journeys sell it)

CUPSD = REPO / "scripts" / "test-cupsd"
STORE = "بقالة النخيل"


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


def can_run_print_server():
    return os.geteuid() == 0 and Path("/usr/sbin/cupsd").exists()


class PrintingTillCase(TillTestCase):
    """A fresh till that sees only the private print server."""

    def setUp(self):
        self.printer = PrintServer()
        self.addCleanup(self.printer.close)
        # Only this server: no user or system print configuration reaches the program.
        os.environ["CUPS_SERVER"] = self.printer.server
        os.environ["CUPS_SERVERROOT"] = tempfile.mkdtemp(prefix="wendrilo-cups-client-")
        os.environ.pop("PRINTER", None)
        os.environ.pop("LPDEST", None)
        super().setUp()

    def choose_queue(self, auto_print):
        self.till.button("الإعدادات")
        self.till.button("الإيصال", timeout=60)
        self.till.wait_text("رسالة رأس الإيصال", timeout=60)
        option = self.till.found(
            "[...document.querySelectorAll('option')].find((o) => o.value === arguments[0])", self.printer.queue, timeout=30)
        self.till.driver.command("POST", f"/element/{option}/click", {})
        if auto_print:
            box = self.till.found(
                "[...document.querySelectorAll('label')].find((l) => l.textContent.includes('طباعة تلقائية'))?.querySelector('input')")
            self.till.driver.command("POST", f"/element/{box}/click", {})
        self.till.button("حفظ")
        self.till.wait_text("تم الحفظ.")

    def job_built_by_the_till(self, script):
        """Runs one of the job scripts on this till's shop database: the job's bytes and what it says of them."""
        data_home = self.till.tmp / "home" / ".local" / "share"
        tenant = self.demo["tenantUid"]
        database = f"wendrilo-{tenant}.sqlite3"
        self.assertTrue((data_home / "com.wendrilo.till" / database).exists(), sorted((data_home / "com.wendrilo.till").iterdir()))
        out = Path(tempfile.mkdtemp(prefix="wendrilo-built-job-")) / "job.bin"
        env = dict(os.environ, WENDRILO_DOORS=str(PROGRAM.parent / "wendrilo-doors"))
        built = subprocess.run(
            ["npx", "--no-install", "tsx", str(REPO / "tests" / "desktop" / script), str(data_home), database, tenant, STORE, str(out)],
            cwd=REPO, env=env, check=True, timeout=120, capture_output=True, text=True)
        return out.read_bytes(), json.loads(built.stdout.strip().splitlines()[-1])
