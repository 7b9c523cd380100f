#!/usr/bin/env python3
"""The till's window as a cashier meets it: it fits the screen it opens on, and a right click never opens
a browser's menu (Back, Forward, Reload), only cut, copy and paste in a text field."""

import os
import subprocess
import time
import unittest

from till_window import TillWindow
from window_test import Driver


def viewable_windows():
    """The ids of the top-level windows of the display that are drawn now (a popup menu is one)."""
    listing = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True).stdout
    ids = [line.split()[0] for line in listing.splitlines() if line.strip().startswith("0x")]
    drawn = []
    for window in ids:
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if "Map State: IsViewable" in info:
            drawn.append(window)
    return set(drawn)


class SmallScreen:
    """A virtual display of its own, of the given size."""

    def __init__(self, size):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                                        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.display = ":" + numbers.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class WindowFitTest(unittest.TestCase):
    def test_the_window_opens_within_a_1366x768_screen(self):
        screen = SmallScreen("1366x768")
        self.addCleanup(screen.close)
        env = dict(os.environ, DISPLAY=screen.display)
        driver = Driver(os.environ["WENDRILO_PROGRAM"], env)
        self.addCleanup(driver.close)
        driver.wait_for("return document.readyState === 'complete'")
        size = driver.run("return [window.outerWidth, window.outerHeight, screen.width, screen.height]")
        self.assertEqual(size[2:], [1366, 768])
        self.assertLessEqual(size[0], 1366, size)
        self.assertLessEqual(size[1], 768, size)


class PageMenuTest(unittest.TestCase):
    def setUp(self):
        self.till = TillWindow()
        self.addCleanup(self.till.close)
        self.till.wait("document.querySelector('input')")

    def right_click(self, selector):
        """Right-clicks the middle of the element, and answers the windows drawn because of it."""
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.till.program_pid())],
                                capture_output=True, text=True).stdout.split()[0]
        x, y = self.till.run("""const r = document.querySelector(arguments[0]).getBoundingClientRect();
            return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];""", selector)
        before = viewable_windows()
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "3"], check=True)
        time.sleep(1.5)
        opened = viewable_windows() - before
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        return opened

    def test_a_right_click_opens_a_menu_only_in_a_text_field(self):
        for selector, menu in (("h1, h2, p", False), ("input", True)):
            with self.subTest(selector=selector):
                self.assertEqual(bool(self.right_click(selector)), menu)
                time.sleep(0.5)


if __name__ == "__main__":
    unittest.main(verbosity=2)
