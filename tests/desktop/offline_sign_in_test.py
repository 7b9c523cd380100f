#!/usr/bin/env python3
"""Offline staff sign-in in the real window: the cashier signs in online once,
the cloud stand-in goes down, and the PIN still opens the till, marked as
signed in offline; a wrong PIN shows the attempts left; signing out writes the
session's end; once the cloud is back the journal rows, the offline session
and its end reach the stand-in; someone who never signed in on this till is
told so. Online, the server counts wrong PINs down and then locks the pad, as
the shop's sign-in settings say (5 attempts, then 5 minutes)."""

import time
import unittest

from till_window import ENTER, TillTestCase

PIN_LABEL = "الرقم السري"


class OfflineSignInTest(TillTestCase):
    def pushed(self, table):
        """The rows of a table that the till pushed to the stand-in, with their action."""
        found = []
        for request in self.cloud.call("GET", "/__double/requests")["requests"]:
            if request["path"] == "/api/sync/push" and request["status"] == 200:
                for event in (request["body"] or {}).get("events", []):
                    if event["tableName"] == table:
                        found.append((event["action"], event["payload"]))
        return found

    def sign_in(self, name, pin):
        self.till.button(name, timeout=60)
        self.till.type_into(self.till.field(PIN_LABEL), pin + ENTER)

    def test_the_cashier_opens_the_till_through_an_outage(self):
        self.to_lock_screen()
        self.sign_in("كاشير", "2468")
        self.till.wait("document.querySelector('nav.wn-nav')")
        # The verifier is derived after the sign-in: give it the moment it takes.
        time.sleep(5)
        self.till.button("قفل الشاشة")
        self.till.wait_text("كاشير")

        self.cloud.call("POST", "/__double/outage", {"down": True})
        self.sign_in("كاشير", "1111")
        self.till.wait_text("بيانات الدخول هذه غير صحيحة.")
        self.till.wait_text("المحاولات المتبقية قبل قفل الدخول: 4")
        self.till.type_into(self.till.field(PIN_LABEL), "2468" + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")
        self.assertEqual(self.till.run("return document.querySelector('.wn-offline-sign-in')?.textContent ?? null"), "دخول دون اتصال")
        self.till.button("قفل الشاشة")

        self.sign_in("صاحب المتجر", "1357")
        self.till.wait_text("لم تسجّل الدخول على هذا الجهاز من قبل")
        self.assertEqual(self.till.run("return document.querySelectorAll('nav').length"), 0)

        self.cloud.call("POST", "/__double/outage", {"down": False})
        deadline = time.time() + 120
        while time.time() < deadline:
            sessions = self.pushed("staff_sessions")
            if any(action == "update" and payload.get("ended_at") for action, payload in sessions):
                break
            time.sleep(1)
        attempts = [payload for _, payload in self.pushed("staff_login_attempts")]
        self.assertEqual(sorted((a["success"], a["offline"], a["method"]) for a in attempts), [(0, 1, "pin"), (1, 1, "pin")])
        self.assertTrue(all(a["identifier"] == a["staff_uid"] for a in attempts))
        opened = [payload for action, payload in self.pushed("staff_sessions") if action == "insert"]
        self.assertEqual([(s["opened_offline"], s["ended_at"]) for s in opened], [(1, None)])
        ended = [payload for action, payload in self.pushed("staff_sessions") if action == "update"]
        self.assertEqual([(s["uid"], s["ended_reason"]) for s in ended], [(opened[0]["uid"], "logout")])
        pushes = [r["body"] for r in self.cloud.call("GET", "/__double/requests")["requests"] if r["path"] == "/api/sync/push"]
        self.assertNotIn("2468", str(pushes))

    def test_wrong_pins_lock_the_cashier_out_as_the_settings_say(self):
        self.to_lock_screen()
        for left in (4, 3, 2, 1):
            self.sign_in("كاشير", "1111")
            self.till.wait_text("الرمز السري غير صحيح.")
            self.till.wait_text(f"المحاولات المتبقية قبل قفل الدخول: {left}")
        self.sign_in("كاشير", "1111")
        self.till.wait_text("الدخول مقفل. حاول مرة أخرى بعد 5 دقيقة.")
        self.till.wait("document.querySelector('.wn-pin-countdown') !== null")
        # The pad takes no PIN while locked, the right one included.
        self.assertTrue(self.till.run("return document.querySelector('.wn-pin-pad input').readOnly"))
        self.assertEqual(self.till.run("return document.querySelectorAll('nav').length"), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
