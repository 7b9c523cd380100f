#!/usr/bin/env python3
"""The LAN panels in the real window, inside a network namespace, in Arabic and then
in English: the owner turns the hub on at the shop network's address and sees it
listening there, opens a pairing window and reads a code of two groups of four
digits; in the till panel an address with port 0 is refused without probing, and a
wrong code is refused with the hub's text while the pin comparison stays."""

import unittest

from lan_hub import CODE, HUB_ADDRESS, TILL_PANEL, LanPanels, LanTestCase


class LanPanelsTest(LanTestCase):
    def walk(self, panels, pin):
        self.till.wait("document.querySelector('[data-panel=\"lan-hub\"]').textContent.includes(arguments[0])", panels.texts["running"])
        self.assertEqual(panels.hub_pin(), pin)
        self.assertRegex(panels.open_pairing(), CODE)

        field = panels.address_field()
        self.till.driver.command("POST", f"/element/{field}/clear", {})
        self.till.type_into(field, "192.168.1.20:0")
        panels.click("lan-probe")
        self.till.wait(f"{TILL_PANEL}.querySelector('[role=alert]')?.textContent === arguments[0]", panels.texts["hostInvalid"])
        self.assertIsNone(self.till.run(f"return {TILL_PANEL}.querySelector('[data-field=\"probed-pin\"]')"))

        self.assertEqual(panels.probe(HUB_ADDRESS), pin)
        panels.enter_code("00000000")
        self.till.wait(f"{TILL_PANEL}.querySelector('[role=alert]')?.textContent === arguments[0]", panels.texts["refused"], timeout=60)
        self.assertEqual(self.till.run(f"return {TILL_PANEL}.querySelector('[data-field=\"probed-pin\"]')?.textContent"), pin)
        panels.click("lan-pin-reject")

    def test_in_arabic_then_english(self):
        self.sign_in_owner()
        arabic = LanPanels(self.till, "ar")
        arabic.open()
        arabic.turn_hub_on()
        pin = arabic.hub_pin()
        self.assertRegex(pin, r"^\d{4}( \d{4}){5}$")
        self.walk(arabic, pin)

        self.till.button("English")
        self.till.wait("document.documentElement.lang === 'en'")
        english = LanPanels(self.till, "en")
        english.open()
        self.walk(english, pin)


if __name__ == "__main__":
    unittest.main(verbosity=2)
