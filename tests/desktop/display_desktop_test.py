#!/usr/bin/env python3
"""The customer display on the desktop program, in the real window: the cashier screen's
settings show the switch and its open button disabled with the note, and a listener on the
display's channel hears nothing from the sales screen during a whole sale."""

import time
import unittest

from till_window import ENTER, TillTestCase
NOTE = "شاشة العميل متاحة في المتصفح فقط حاليًا — يحصل عليها تطبيق سطح المكتب في تحديث لاحق."


class DesktopDisplayTest(TillTestCase):
    def test_the_switch_is_disabled_and_a_sale_publishes_nothing(self):
        self.sign_in_owner()
        self.till.button("الإعدادات")
        self.till.button("شاشة الكاشير", timeout=60)
        self.till.wait_text(NOTE, timeout=60)
        switch = self.till.run(
            "const box = [...document.querySelectorAll('label')].find((l) => l.textContent.trim() === 'شاشة العميل')?.querySelector('input');"
            "return box && { disabled: box.disabled, checked: box.checked, note: document.getElementById(box.getAttribute('aria-describedby'))?.textContent }")
        self.assertEqual(switch, {"disabled": True, "checked": False, "note": NOTE})
        opener = self.till.run("return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'افتح شاشة العميل')?.disabled")
        self.assertIs(opener, True)

        # A listener on the display's channel, shown to hear by a probe from another sender of this page.
        self.till.run(
            "window.wnHeard = [];"
            "window.wnListener = new BroadcastChannel('wendrilo:customer-display');"
            "window.wnListener.onmessage = (event) => window.wnHeard.push(event.data);"
            "new BroadcastChannel('wendrilo:customer-display').postMessage('probe');")
        self.till.wait("window.wnHeard.length === 1")

        self.sell_water_for_cash()
        self.till.type_focused(ENTER)
        # Longer than a heartbeat: a publisher would have spoken by now.
        time.sleep(4)
        self.assertEqual(self.till.run("return window.wnHeard"), ["probe"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
