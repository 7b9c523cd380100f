#!/usr/bin/env python3
"""The lock screen on the commonest till screen, 1366x768, in Arabic and English: with a staff member picked,
the whole card (every language button, the PIN field and every key of its pad) is in view without scrolling."""

import unittest

from till_window import TillTestCase

SCREEN = (1366, 768)
# The card's bounds, the viewport, and the card's controls that are cut off or out of view.
CARD = """const card = document.querySelector('section[aria-labelledby=wn-lock-title]');
const box = card.getBoundingClientRect();
const out = [...card.querySelectorAll('button, input')].filter((control) => {
  const r = control.getBoundingClientRect();
  return r.height === 0 || r.top < 0 || r.bottom > innerHeight || r.left < 0 || r.right > innerWidth;
});
return { top: box.top, bottom: box.bottom, height: innerHeight, scrolled: document.scrollingElement.scrollTop !== 0,
         out: out.map((control) => control.getAttribute('aria-label') || control.textContent.trim() || control.type),
         languages: card.querySelectorAll('[role=group] button').length, keys: card.querySelectorAll('.wn-pin-key').length };"""


class LockScreenFitTest(TillTestCase):
    def assert_card_in_view(self):
        card = self.till.run(CARD)
        self.assertEqual((card["languages"], card["keys"]), (5, 12), card)
        self.assertEqual(card["out"], [], card)
        self.assertFalse(card["scrolled"], card)
        self.assertGreaterEqual(card["top"], 0, card)
        self.assertLessEqual(card["bottom"], card["height"], card)

    def test_the_lock_card_with_its_pin_pad_fits_a_1366x768_screen_in_both_languages(self):
        self.till.driver.command("POST", "/window/rect", {"x": 0, "y": 0, "width": SCREEN[0], "height": SCREEN[1]})
        self.till.wait(f"window.outerWidth <= {SCREEN[0]} && window.outerHeight <= {SCREEN[1]}")
        self.to_lock_screen()
        self.till.button("صاحب المتجر", timeout=60)
        self.till.wait("document.querySelector('.wn-pin-pad input') === document.activeElement")
        self.assert_card_in_view()

        self.till.button("English")
        self.till.wait("document.documentElement.lang === 'en' && document.documentElement.dir === 'ltr'")
        self.till.wait_text("Sign in")
        self.assert_card_in_view()


if __name__ == "__main__":
    unittest.main(verbosity=2)
