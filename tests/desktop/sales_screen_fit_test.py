#!/usr/bin/env python3
"""The sales screen on the commonest till screen, 1366x768, and on a 1920x1080 one, in Arabic and English:
the total, the payment dialog's amount due and change, and the sale-done change are in view without
scrolling, and the sale's customer, coupon and discount are reached beside the cart, which stays where it
is. A cashier starts on this screen. Screenshots of each step are kept as artifacts."""

import base64
import os
import unittest
from pathlib import Path

from till_window import ENTER, F2, WATER, TillTestCase

JUICE = "6281001000024"
ARTIFACTS = Path(os.environ.get("WENDRILO_ARTIFACTS", "test-artifacts")).resolve()
SCREENS = ((1366, 768), (1920, 1080))
# Where a figure is drawn, the viewport, and whether the page (the document, or the shell's main) has been scrolled at all.
PLACE = """const figure = document.querySelector(arguments[0]);
if (!figure) return null;
const r = figure.getBoundingClientRect();
const page = document.scrollingElement;
const main = document.querySelector('main');
return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: innerWidth, height: innerHeight,
         scrolled: scrollX !== 0 || scrollY !== 0 || page.scrollTop !== 0 || (main?.scrollTop ?? 0) !== 0 };"""


class SalesScreenFitTest(TillTestCase):
    def shoot(self, name):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        png = base64.b64decode(self.till.driver.command("GET", "/screenshot"))
        (ARTIFACTS / f"sales-{self.screen[0]}x{self.screen[1]}-{name}.png").write_bytes(png)

    def fit_window(self, screen):
        self.screen = screen
        self.till.driver.command("POST", "/window/rect", {"x": 0, "y": 0, "width": screen[0], "height": screen[1]})
        self.till.wait(f"window.outerWidth === {screen[0]} && window.outerHeight === {screen[1]}")

    def assert_in_view(self, selector):
        place = self.till.run(PLACE, selector)
        self.assertIsNotNone(place, f"{selector} is not on screen")
        self.assertFalse(place["scrolled"], f"the page was scrolled to show {selector}")
        self.assertGreater(place["bottom"] - place["top"], 0, selector)
        self.assertGreaterEqual(place["top"], 0, f"{selector}: {place}")
        self.assertGreaterEqual(place["left"], 0, f"{selector}: {place}")
        self.assertLessEqual(place["bottom"], place["height"], f"{selector}: {place}")
        self.assertLessEqual(place["right"], place["width"], f"{selector}: {place}")

    def sell_in_view(self, language):
        """Two items scanned, paid with 10.00 in cash, each figure the cashier reads checked where it is drawn."""
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'", timeout=60)
        for count, code in enumerate((WATER, JUICE), start=1):
            self.till.type_focused(code + ENTER)
            self.till.wait(f"document.querySelectorAll('table.wn-cart tbody tr').length === {count}")
        self.assert_in_view("[data-figure='total'] bdi")
        self.assert_in_view(".wn-pay")
        self.assert_in_view("#wn-scan-input")
        # The sale's own settings sit beside the cart: reaching them scrolls the side panel, never the cart.
        cart = self.till.run("return document.querySelector('table.wn-cart').getBoundingClientRect().top")
        for field in ("customer", "coupon", "discount"):
            self.till.run("document.querySelector(`.wn-selling-side [data-sale-field='${arguments[0]}']`).scrollIntoView({block: 'nearest'})", field)
            self.assert_in_view(f".wn-selling-side [data-sale-field='{field}']")
        self.assertEqual(self.till.run("return document.querySelector('table.wn-cart').getBoundingClientRect().top"), cart)
        self.till.run("document.getElementById('wn-scan-input').focus()")
        self.shoot(f"{language}-cart")

        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.till.type_focused("10.00")
        self.till.wait("document.querySelector(\".wn-payment [data-figure='change'] bdi\")?.textContent === '5.50'")
        self.assert_in_view(".wn-payment [data-figure='due'] bdi")
        self.assert_in_view(".wn-payment [data-figure='change'] bdi")
        self.shoot(f"{language}-payment")

        self.till.type_focused(ENTER)
        self.till.wait("document.querySelector(\".wn-success [data-figure='change'] bdi\")?.textContent === '5.50'")
        self.till.wait("document.activeElement?.closest('.wn-success') && document.activeElement.tagName === 'BUTTON'")
        self.assert_in_view(".wn-success [data-figure='change'] bdi")
        self.shoot(f"{language}-done")
        # The success dialog's change is its largest figure.
        sizes = self.till.run("""return [...document.querySelectorAll('.wn-success bdi, .wn-success h2, .wn-success button')]
            .map((e) => parseFloat(getComputedStyle(e).fontSize))""")
        change = self.till.run("return parseFloat(getComputedStyle(document.querySelector(\".wn-success [data-figure='change'] bdi\")).fontSize)")
        self.assertEqual(change, max(sizes))

        self.till.type_focused(ENTER)
        self.till.wait("!document.querySelector('[role=dialog]') && document.activeElement.id === 'wn-scan-input'")

    def test_what_the_cashier_reads_fits_both_screens_in_both_directions(self):
        self.to_lock_screen()
        self.sign_in_as("كاشير", "2468")
        # A cashier starts at the till, not at home.
        self.till.wait("location.pathname === '/pos/sales'")
        for screen, languages in zip(SCREENS, (("ar", "en"), ("en", "ar"))):
            self.fit_window(screen)
            for language in languages:
                if self.till.run("return document.documentElement.lang") != language:
                    self.till.button("English" if language == "en" else "العربية")
                    self.till.wait(f"document.documentElement.lang === '{language}'")
                    # The language button took the focus; the cashier goes back to the scan field.
                    self.till.run("document.getElementById('wn-scan-input').focus()")
                self.assertEqual(self.till.run("return document.documentElement.dir"), "rtl" if language == "ar" else "ltr")
                self.sell_in_view(language)


if __name__ == "__main__":
    unittest.main(verbosity=2)
