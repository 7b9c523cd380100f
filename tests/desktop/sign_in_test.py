#!/usr/bin/env python3
"""Signing a shop in, in the real window: the gates a new user passes before the
lock screen, and what they see when the cloud refuses or cannot be reached."""

import json
import unittest

from till_window import LOCK_TITLE, TillTestCase

TOKENS_KEY = "wendrilo.session.tokens.v1"
FACTS_KEY = "wendrilo.tenant.facts.v1"


class SignInTest(TillTestCase):
    def test_the_cloud_down_at_sign_in_says_so_and_stores_nothing(self):
        self.cloud.call("POST", "/__double/outage", {"down": True})
        self.addCleanup(self.cloud.call, "POST", "/__double/outage", {"down": False})
        owner = self.demo["owner"]
        self.till.sign_in(owner["email"], owner["password"])
        self.till.wait_text("تعذّر الوصول إلى الخادم")
        self.assertIsNone(self.till.local_item(TOKENS_KEY))
        self.assertEqual(self.till.run("return document.querySelector('h1').textContent"), "تسجيل الدخول إلى متجرك")

    def test_a_wrong_password_shows_the_servers_sentence(self):
        self.till.sign_in(self.demo["owner"]["email"], "not-the-password")
        self.till.wait_text("البريد الإلكتروني أو كلمة المرور غير صحيحة.")
        self.assertIsNone(self.till.local_item(TOKENS_KEY))

    def test_sign_in_reaches_the_lock_screen_with_the_shop_known(self):
        self.to_lock_screen()
        facts = json.loads(self.till.local_item(FACTS_KEY))
        self.assertEqual(facts[self.demo["tenantUid"]]["country"], "SA")
        # No staff member yet: no route and no navigation is drawn.
        self.assertEqual(self.till.run("return document.querySelectorAll('nav, .wn-shell').length"), 0)

    def test_country_gate_until_the_server_answers_again(self):
        self.to_lock_screen()
        self.till.run("localStorage.removeItem(arguments[0])", FACTS_KEY)
        self.cloud.call("POST", "/__double/faults", {"path": "/api/auth/me", "status": 503, "times": 20})
        self.till.reload()
        self.till.wait_text("لم يعرف هذا الجهاز بلد المتجر بعد")
        self.till.wait_text("تعذّر الوصول إلى الخادم.")
        self.assertIn(self.demo["tenantUid"], self.till.run("return document.body.innerText"))
        self.cloud.call("DELETE", "/__double/faults")
        self.till.button("حاول مرة أخرى")
        self.till.wait_text(LOCK_TITLE)

    def test_an_incident_shows_in_the_interface_language_and_can_be_dismissed(self):
        self.cloud.call("PUT", "/__double/incidents", {"incidents": [{
            "uid": "inc-1", "component": "sync", "impact": "degraded",
            "messageAr": "المزامنة بطيئة الآن.", "messageEn": "Sync is slow right now."}]})
        self.addCleanup(self.cloud.call, "PUT", "/__double/incidents", {"incidents": []})
        self.to_lock_screen()
        self.till.reload()
        self.till.wait_text("المزامنة بطيئة الآن.")
        self.assertNotIn("Sync is slow", self.till.run("return document.body.innerText"))
        self.till.run("document.querySelector('.wn-status-banner button').click()")
        self.till.wait("!document.querySelector('.wn-status-banner')")


if __name__ == "__main__":
    unittest.main(verbosity=2)
