#!/usr/bin/env python3
"""Every screen of the till, each tab and settings section and the lock screen, in Arabic and English on the
commonest till screen (1366x768): a screenshot of each kept as an artifact, and the faults a look would catch
checked where they are cheap to see: the page scrolled sideways, something wider than the window, the screen's
title out of view, a text key shown instead of its text, the page's direction not the language's."""

import base64
import json
import os
import re
import sys
import time
import unittest
from pathlib import Path

from till_window import REPO, TillTestCase

ARTIFACTS = Path(os.environ.get("WENDRILO_ARTIFACTS", "test-artifacts")).resolve()
SCREEN = (1366, 768)
ROUTE_TABLE = REPO / "apps/web/src/app/routes/route-table.ts"
SECTIONS = REPO / "apps/web/src/screens/settings/sections.ts"
BUNDLES = REPO / "apps/web/src/i18n/bundles"
DIRECTION = {"ar": "rtl", "en": "ltr"}


def routes():
    """(path, tabs) of each route in the route table, in its order."""
    found = []
    for call in re.finditer(r'route\(\s*"(\w+)",\s*"([^"]+)",[^\[\)]*(\[[^\]]*\])?', ROUTE_TABLE.read_text()):
        tabs = re.findall(r'"(\w+)"', call.group(3) or "")
        found.append((call.group(1), call.group(2), tabs))
    return found


def route_titles(language):
    """Each route's title in the language, as the shell writes it into the window's title once it has drawn
    the route."""
    return json.loads((BUNDLES / language / "app.json").read_text())["routes"]


def settings_sections():
    """The settings sections with the countries they belong to (None for every shop)."""
    return re.findall(r'\{ name: "([\w-]+)", permission: [^,}]+(?:, country: "(\w+)")? \}', SECTIONS.read_text())


def key_pattern():
    """A text that reads like one of the bundles' keys: an area of the bundles, a dot, a name."""
    areas = set()
    for bundle in BUNDLES.glob("*/*.json"):
        areas |= set(json.loads(bundle.read_text()))
    return r"(?<![\w@/.:-])(?:" + "|".join(sorted(areas)) + r")(?:\.[A-Za-z][\w-]*)+(?![\w@/-])"


# The page's own account of what is wrong with what it shows: sideways scroll, elements wider than the
# window, the title out of view or missing, texts and labels that match the key pattern, the direction.
LOOK = """const [keyPattern] = arguments;
const page = document.scrollingElement;
const width = innerWidth, height = innerHeight;
const faults = [];
// The shell's page scrolls inside main, the document itself only outside the shell.
for (const scroller of [page, document.querySelector('main')].filter(Boolean))
  if (scroller.scrollWidth > scroller.clientWidth) faults.push(`the page scrolls sideways: ${scroller.scrollWidth} > ${scroller.clientWidth}`);
const name = (e) => e.tagName.toLowerCase() + (e.id ? '#' + e.id : '') + (typeof e.className === 'string' && e.className ? '.' + e.className.trim().split(/\\s+/).join('.') : '');
const wide = [...document.body.querySelectorAll('*')].filter((e) => e.getBoundingClientRect().width > width + 0.5);
if (wide.length) faults.push('wider than the window: ' + wide.slice(0, 5).map(name).join(', '));
const title = document.querySelector('#wn-screen-title, #wn-lock-title, main h1');
if (!title) faults.push('no screen title');
else {
  const r = title.getBoundingClientRect();
  if (r.width === 0 || r.top < 0 || r.bottom > height || r.left < 0 || r.right > width) faults.push(`the title is out of view: ${JSON.stringify(r)}`);
}
const key = new RegExp(keyPattern);
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
const texts = [];
for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node.textContent);
for (const e of document.body.querySelectorAll('[aria-label], [placeholder], [title]'))
  texts.push(e.getAttribute('aria-label') || '', e.getAttribute('placeholder') || '', e.getAttribute('title') || '');
const raw = texts.map((t) => t.match(key)).filter(Boolean).map((m) => m[0]);
if (raw.length) faults.push('text keys on screen: ' + [...new Set(raw)].slice(0, 5).join(', '));
return { faults, dir: document.documentElement.dir, lang: document.documentElement.lang };"""

# Ready to be looked at: a title (or the screen's failure) drawn, nothing marked busy, the fonts in.
DRAWN = """document.fonts.status === 'loaded'
  && document.querySelector('#wn-screen-title, #wn-lock-title, main h1, main [role=alert]')
  && !document.querySelector('[aria-busy=true]')"""
# What the screen shows, to tell when it has stopped changing.
SHOWN = "return (document.querySelector('main') || document.body).innerHTML"

GO = "history.pushState(null, '', arguments[0]); dispatchEvent(new Event('wendrilo:navigate'));"


class EveryRouteTest(TillTestCase):
    def shoot(self, name):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        png = base64.b64decode(self.till.driver.command("GET", "/screenshot"))
        (ARTIFACTS / f"{name}.png").write_bytes(png)

    def settle(self):
        """Waits until the screen is drawn (a minute and a half at most: a screen's first opening loads its code,
        and the first screen after signing in reads the shop while its first sync writes it, slow on a loaded
        machine) and has not changed for a moment (its reads done, ten seconds at most): a screen that never
        settles is shot as it is, and its faults are looked for all the same."""
        try:
            self.till.wait(DRAWN, timeout=90)
        except AssertionError:
            pass
        deadline = time.time() + 10
        shown = self.till.run(SHOWN)
        while time.time() < deadline:
            time.sleep(0.4)
            now = self.till.run(SHOWN)
            if now == shown:
                return
            shown = now

    def look(self, name, language, shown=None):
        """Checks the screen as it opens, then shoots it, scrolled first to the part named by the selector."""
        self.settle()
        seen = self.till.run(LOOK, self.keys)
        if shown:
            self.till.run("document.querySelector(arguments[0]).scrollIntoView()", shown)
        self.shoot(f"{name}-{language}")
        if shown:
            self.till.run("scrollTo(0, 0); document.querySelector('main')?.scrollTo(0, 0)")
        if seen["faults"]:
            print(f"\n{name} ({language}): " + "; ".join(seen["faults"]), file=sys.stderr, flush=True)
        with self.subTest(screen=name, language=language):
            self.assertEqual((seen["lang"], seen["dir"]), (language, DIRECTION[language]))
            self.assertEqual(seen["faults"], [])

    def every_screen(self, language):
        titles = route_titles(language)
        for name, path, tabs in routes():
            for tab in tabs or [None]:
                target = "/pos" + ("" if path == "/" else path) + (f"/{tab}" if tab else "")
                self.till.run(GO, target)
                # The address changes at once, the screen a moment later: until the shell has drawn the new
                # route, the last screen's title would pass for the new one's.
                self.till.wait("location.pathname === arguments[0] && document.title.startsWith(arguments[1] + ' — ')",
                               target, titles[name])
                self.look(f"{name}-{tab}" if tab else name, language)
        self.till.run(GO, "/pos/settings")
        country = self.till.run("return document.querySelector('[data-section=zatca]') ? 'SA' : 'EG'")
        for section, only in settings_sections():
            if only and only != country:
                continue
            self.till.found("document.querySelector(`[data-section='${arguments[0]}']`)", section)
            self.till.run("document.querySelector(`[data-section='${arguments[0]}']`).click()", section)
            self.till.wait("document.querySelector(`[data-section='${arguments[0]}'][aria-current=true]`)", section)
            self.look(f"settings-{section}", language, shown=".wn-settings-panel")

    def test_every_screen_in_both_languages_fits_the_window_and_shows_its_texts(self):
        self.keys = key_pattern()
        self.till.driver.command("POST", "/window/rect", {"x": 0, "y": 0, "width": SCREEN[0], "height": SCREEN[1]})
        self.till.wait(f"window.outerWidth <= {SCREEN[0]} && window.outerHeight <= {SCREEN[1]}")
        self.to_lock_screen()
        self.look("lock", "ar")
        self.sign_in_as("صاحب المتجر", "1357")
        self.every_screen("ar")

        self.till.button("English")
        self.till.wait("document.documentElement.lang === 'en'")
        self.every_screen("en")
        self.till.button("Lock screen")
        self.till.wait("document.querySelector('#wn-lock-title')")
        self.look("lock", "en")


if __name__ == "__main__":
    unittest.main(verbosity=2)
