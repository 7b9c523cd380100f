#!/usr/bin/env python3
"""The LAN panels in the real window, inside a network namespace, in Arabic and in
English: the owner turns the hub on at the shop network's address and sees it
listening there, opens a pairing window and reads a code of two groups of four
digits; in the till panel an address with port 0 is refused without probing, and a
wrong code is refused with the hub's text while the pin comparison stays."""

import unittest

from lan_hub import CODE, HUB_ADDRESS, TILL_PANEL, LanPanels, LanTestCase


class LanPanelsTest(LanTestCase):
    def walk(self, language):
        self.sign_in_owner()
        if language == "en":
            self.till.button("English")
            self.till.wait("document.documentElement.lang === 'en'")
        panels = LanPanels(self.till, language)
        panels.open()
        panels.turn_hub_on()
        pin = panels.hub_pin()
        self.assertRegex(pin, r"^\d{4}( \d{4}){5}$")
        self.assertRegex(panels.open_pairing(), CODE)

        panels.till.type_into(panels.address_field(), "192.168.1.20:0")
        panels.click("lan-probe")
        self.till.wait(f"{TILL_PANEL}.querySelector('[role=alert]')?.textContent === arguments[0]", panels.texts["hostInvalid"])
        self.assertIsNone(self.till.run(f"return {TILL_PANEL}.querySelector('[data-field=\"probed-pin\"]')"))

        self.assertEqual(panels.probe(HUB_ADDRESS), pin)
        panels.enter_code("00000000")
        self.till.wait(f"{TILL_PANEL}.querySelector('[role=alert]')?.textContent === arguments[0]", panels.texts["refused"], timeout=60)
        self.assertEqual(self.till.run(f"return {TILL_PANEL}.querySelector('[data-field=\"probed-pin\"]')?.textContent"), pin)

    def test_arabic(self):
        self.walk("ar")

    def test_english(self):
        self.walk("en")


if __name__ == "__main__":
    unittest.main(verbosity=2)
