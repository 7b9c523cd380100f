#!/usr/bin/env python3
"""Two tills of one shop through an internet outage, in real windows inside a
network namespace. Till A turns its hub on; A and B pair with it in the settings
screen by address and code, comparing pin digits, and sync with the cloud. Then
the stand-in goes down for everyone, the hub included, with access tokens short
enough to expire during the outage: each till sells by barcode and sees the
other's sale through the hub, and A's status card shows sales waiting. Then A's
program, which hosts the hub, ends (its window closed, or the process killed) and
starts again on the same files: the hub comes back with it as its settings say,
the owner signs in offline, what the hub buffered still waits, and A's next sale
reaches B through it. When the stand-in returns, both tills list the same invoices,
the stand-in's log holds each sale's events exactly once, and nothing waits or is
stuck."""

import json
import sys
import time
import unittest
import urllib.parse
import urllib.request

from lan_hub import HUB_ADDRESS, LanPanels, LanTestCase, wait_for_hub
from till_window import ENTER, F2, LOCK_TITLE, ORIGIN, WATER, TillWindow

JUICE = "6281001000024"
# Every token the tills hold was minted before the outage began: the cloud returns only once the last of
# them has expired (with a margin for the stand-in's own timing).
TOKEN_SECONDS = 30
EXPIRY_MARGIN_SECONDS = 5
USUAL_TOKEN_SECONDS = 900


class LanEndToEndTest(LanTestCase):
    def setUp(self):
        super().setUp()
        self.cloud.call("PUT", "/__double/token-life", {"seconds": TOKEN_SECONDS})
        self.till_b = TillWindow()
        self.addCleanup(self.till_b.close)
        self.began = self.phase_began = time.time()

    def phase(self, name):
        """Notes on stderr how long the phase just ended took, so that a slow one shows in the log."""
        now = time.time()
        print(f"[phase] {name}: {now - self.phase_began:.1f} s (at {now - self.began:.1f} s)", file=sys.stderr, flush=True)
        self.phase_began = now

    def sign_in_owner(self, till):
        owner = self.demo["owner"]
        till.sign_in(owner["email"], owner["password"])
        till.button("بقالة النخيل")
        self.owner_at_the_till(till)

    def owner_at_the_till(self, till):
        """From the lock screen, the owner at the till with the demo PIN."""
        till.wait_text(LOCK_TITLE, timeout=60)
        till.button("صاحب المتجر", timeout=60)
        till.type_into(till.field("الرقم السري"), "1357" + ENTER)
        till.wait("document.querySelector('nav.wn-nav')")

    def sell(self, till, barcode):
        """One cash sale of one scanned item; answers its invoice number."""
        till.button("شاشة البيع")
        # Opened again from its own link, the screen leaves the focus on that link: the cashier clicks the scan field.
        scan = till.found("document.getElementById('wn-scan-input')", timeout=60)
        till.driver.command("POST", f"/element/{scan}/click", {})
        till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'")
        till.type_focused(barcode + ENTER)
        till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
        till.type_focused(F2)
        till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        till.type_focused("10.00")
        till.type_focused(ENTER)
        till.wait_text("تم البيع")
        number = till.run("return document.querySelector('[aria-labelledby=wn-success-title] p bdi').textContent")
        till.type_focused(ENTER)
        till.wait("!document.querySelector('[role=dialog]')")
        return number

    def wait_listed(self, till, numbers, timeout=120):
        """Waits until the invoices screen lists every number, opening it anew while it does not."""
        deadline = time.time() + timeout
        while True:
            till.button("الفواتير")
            time.sleep(2)
            listed = till.run("return document.body.innerText")
            if all(number in listed for number in numbers):
                return
            self.assertLess(time.time(), deadline, f"never listed {numbers}:\n{listed}")
            till.button("شاشة البيع")

    def card(self, panels, settle, timeout=120):
        """Opens Settings › About anew until the hub status card's figures satisfy settle; answers them."""
        deadline = time.time() + timeout
        while True:
            panels.open()
            panels.till.wait("document.querySelector('[data-card=\"lan-status\"] dl, [data-card=\"lan-status\"] [data-state]')")
            figures = (panels.card_figure("hub-pending"), panels.card_figure("hub-dead-lettered"))
            if settle(*figures):
                return figures
            self.assertLess(time.time(), deadline, f"the hub status card stayed at {figures}")
            time.sleep(2)
            panels.till.button("شاشة البيع")

    def logged_sales(self):
        """The stand-in's log: the invoice number of each invoice insert, as often as each appears,
        once every event id in the log is checked to appear once."""
        token = self.cloud.call("POST", "/__double/tokens", {
            "sub": self.demo["owner"]["uid"], "ten": self.demo["tenantUid"], "dev": "01J0000000000000000000TEST"})["accessToken"]
        events, since = [], 0
        while True:
            query = urllib.parse.urlencode({"since": since, "limit": 500})
            request = urllib.request.Request(f"{ORIGIN}/api/sync/pull?{query}", headers={"authorization": f"Bearer {token}"})
            with urllib.request.urlopen(request, timeout=10) as answer:
                page = json.loads(answer.read())
            events += page["events"]
            since = page["latestVersion"] if not page["events"] else page["events"][-1]["version"]
            if not page.get("hasMore"):
                ids = [e["eventId"] for e in events]
                self.assertEqual(len(ids), len(set(ids)), "an event stands twice in the stand-in's log")
                return [e["payload"].get("invoice_number") for e in events if e["tableName"] == "invoices" and e["action"] == "insert"]

    def test_the_hub_program_closed_during_the_outage(self):
        self.journey(kill=False)

    def test_the_hub_program_killed_during_the_outage(self):
        self.journey(kill=True)

    def journey(self, kill):
        a, b = self.till, self.till_b
        self.sign_in_owner(a)
        self.sign_in_owner(b)
        hub, panels_b = LanPanels(a), LanPanels(b)
        hub.open()
        hub.turn_hub_on()
        pin = hub.hub_pin()

        panels_b.open()
        self.assertEqual(panels_b.probe(HUB_ADDRESS), pin)
        panels_b.pair(hub.open_pairing())
        self.assertEqual(hub.probe(HUB_ADDRESS), pin)
        hub.pair(hub.open_pairing())
        self.phase("signed in and paired")

        # Online, the tills sync with the cloud as usual.
        before = self.sell(a, WATER)
        self.wait_listed(b, [before])
        self.phase("online sale seen by the other till")

        self.cloud.call("POST", "/__double/outage", {"down": True})
        outage_began = time.time()
        sold_a = self.sell(a, WATER)
        sold_b = self.sell(b, JUICE)
        self.wait_listed(a, [sold_a, sold_b])
        self.wait_listed(b, [sold_a, sold_b])
        self.phase("outage sales seen by both tills")

        waiting, _ = self.card(hub, lambda pending, dead: pending is not None and pending > 0)
        self.phase("the hub holds them")

        # Till A's program, which hosts the hub, ends and starts again on its files during the outage.
        self.assertEqual(json.loads((a.data_dir / "lan-hub-settings.json").read_text()),
                         {"enabled": True, "bind": HUB_ADDRESS})
        a.restart(kill=kill)
        # The hub's settings say it runs: it listens again with the program's start, before anyone signs in.
        wait_for_hub(listening=True, timeout=60)
        self.phase("the hub's program restarted")
        self.owner_at_the_till(a)
        self.assertEqual(a.run("return document.querySelector('.wn-offline-sign-in')?.textContent ?? null"), "دخول دون اتصال")
        # Same key, same buffer, same pairings: the pin is unchanged, what waited still waits, and a sale on A
        # reaches B through the hub.
        hub.open()
        self.assertEqual(hub.hub_pin(), pin)
        self.card(hub, lambda pending, dead: pending is not None and pending >= waiting)
        sold_after = self.sell(a, WATER)
        self.wait_listed(b, [sold_after])
        self.phase("the sale after the restart seen by the other till")

        time.sleep(max(0, outage_began + TOKEN_SECONDS + EXPIRY_MARGIN_SECONDS - time.time()))
        self.phase("the tokens expired")
        self.cloud.call("POST", "/__double/outage", {"down": False})
        # Back online, tokens live their usual life: each one a till proves to the hub then outlasts the hub's
        # next flush, instead of racing it.
        self.cloud.call("PUT", "/__double/token-life", {"seconds": USUAL_TOKEN_SECONDS})

        sold = [before, sold_a, sold_b, sold_after]
        self.wait_listed(a, sold, timeout=180)
        self.wait_listed(b, sold, timeout=180)
        self.phase("every sale listed on both tills")
        # Each till's next cycle after the cloud's return (its quiet poll, or its socket's next try) renews its
        # token and sends its pull through the hub, which flushes that till's sales with it at once.
        self.assertEqual(self.card(hub, lambda pending, dead: pending == 0 and dead == 0, timeout=300), (0, 0))
        self.phase("the hub flushed")
        deadline = time.time() + 120
        while sorted(self.logged_sales()) != sorted(sold):
            self.assertLess(time.time(), deadline, f"the stand-in's log holds {self.logged_sales()}")
            time.sleep(2)
        self.phase("the stand-in's log holds each sale once")


if __name__ == "__main__":
    unittest.main(verbosity=2)
