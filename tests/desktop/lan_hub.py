"""The LAN panels of Settings › About, as a shop user drives them in the real
window, for the LAN journeys. They run inside a network namespace (the runner of
tests/netns) whose shop network interface holds WENDRILO_NETNS_ADDR."""

import os
import re
import socket
import time

from till_window import ELEMENT, ENTER, TillTestCase

HUB_ADDRESS = os.environ.get("WENDRILO_NETNS_ADDR", "192.0.2.20")
HUB_PORT = 7431
PANEL = "document.querySelector('.wn-settings-panel')"
HUB_PANEL = "document.querySelector('[data-panel=\"lan-hub\"]')"
TILL_PANEL = "document.querySelector('[data-panel=\"lan-till\"]')"
CARD = "document.querySelector('[data-card=\"lan-status\"]')"
CODE = re.compile(r"^\d{4} \d{4}$")

TEXTS = {
    "ar": {
        "settings": "الإعدادات",
        "about": "حول البرنامج",
        "running": f"يعمل ويستمع على {HUB_ADDRESS}:{HUB_PORT}",
        "refused": "رفض الجهاز الرئيسي الربط. الرمز خاطئ أو انتهت صلاحيته. افتح نافذة جديدة على الجهاز الرئيسي وأعد المحاولة.",
        "hostInvalid": "اكتب اسماً أو رقماً صالحاً فقط، بلا http ولا مسار.",
        "paired": "تم الربط بالجهاز",
    },
    "en": {
        "settings": "Settings",
        "about": "About",
        "running": f"Running and listening on {HUB_ADDRESS}:{HUB_PORT}",
        "refused": "The hub refused to pair. The code is wrong or has expired. Open a new window on the hub and try again.",
        "hostInvalid": "Type a valid name or number only, with no http and no path.",
        "paired": "Paired with",
    },
}


def hub_listening():
    try:
        socket.create_connection((HUB_ADDRESS, HUB_PORT), timeout=1).close()
    except OSError:
        return False
    return True


def wait_for_hub(listening, timeout=30):
    """Waits until something listens on the hub's address, or nothing does."""
    deadline = time.time() + timeout
    while hub_listening() != listening:
        if time.time() > deadline:
            raise RuntimeError(f"{HUB_ADDRESS}:{HUB_PORT} {'never' if listening else 'still'} listens")
        time.sleep(0.5)


class LanTestCase(TillTestCase):
    """Till tests on the namespace's shop network."""

    def setUp(self):
        # The previous test's program may still be closing its hub: a new hub on the same address would
        # find the port taken.
        wait_for_hub(listening=False)
        super().setUp()


class LanPanels:
    """One till's LAN panels."""

    def __init__(self, till, language="ar"):
        self.till = till
        self.texts = TEXTS[language]

    def open(self):
        self.till.button(self.texts["settings"])
        self.till.button(self.texts["about"], timeout=60)
        self.till.wait(f"{HUB_PANEL}?.querySelector('select') && {TILL_PANEL}", timeout=60)

    def click(self, name):
        target = self.till.found(f"document.querySelector('button[name=\"{name}\"]:not(:disabled)')")
        self.till.driver.command("POST", f"/element/{target}/click", {})

    def turn_hub_on(self):
        select = self.till.found(f"{HUB_PANEL}.querySelector('select')")
        option = self.till.found("arguments[0].querySelector(`option[value=\"${arguments[1]}\"]`)", {ELEMENT: select}, HUB_ADDRESS)
        self.till.driver.command("POST", f"/element/{option}/click", {})
        self.click("lan-hub-on")
        self.till.wait(f"{HUB_PANEL}.textContent.includes(arguments[0])", self.texts["running"], timeout=60)

    def hub_pin(self):
        return self.till.run(f"return {HUB_PANEL}.querySelector('[data-field=\"hub-pin\"]').textContent")

    def open_pairing(self):
        """Opens a pairing window; answers its code as shown."""
        code = f"{HUB_PANEL}.querySelector('[data-field=\"pairing-code\"]')?.textContent ?? null"
        before = self.till.run(f"return {code}")
        self.click("lan-pairing-open")
        self.till.wait(f"({code}) !== null && ({code}) !== arguments[0]", before)
        return self.till.run(f"return {code}")

    def address_field(self):
        return self.till.found(f"{TILL_PANEL}.querySelector('input[name=\"lan-hub-address\"]')")

    def probe(self, address):
        """Types the address and Enter; answers the pin digits shown to compare."""
        field = self.address_field()
        self.till.driver.command("POST", f"/element/{field}/clear", {})
        self.till.type_into(field, address + ENTER)
        shown = self.till.found(f"{TILL_PANEL}.querySelector('[data-field=\"probed-pin\"]')", timeout=60)
        return self.till.run("return arguments[0].textContent", {ELEMENT: shown})

    def enter_code(self, code):
        field = self.till.found(f"{TILL_PANEL}.querySelector('input[name=\"lan-pairing-code\"]')")
        self.till.driver.command("POST", f"/element/{field}/clear", {})
        self.till.type_into(field, code)
        self.click("lan-pin-confirm")

    def pair(self, code):
        self.enter_code(code.replace(" ", ""))
        self.till.wait(f"{TILL_PANEL}.textContent.includes(arguments[0]) && {TILL_PANEL}.querySelector('[data-hub]')",
                       self.texts["paired"], timeout=60)

    def till_panel_text(self):
        return self.till.run(f"return {TILL_PANEL}.textContent")

    def card_figure(self, name):
        """A figure of the hub status card ("hub-pending", "hub-dead-lettered") as a number, or None."""
        text = self.till.run(f"return {CARD}?.querySelector('[data-field=\"{name}\"]')?.textContent ?? null")
        return None if text is None else int(text.replace(",", ""))
