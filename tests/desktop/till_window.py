"""The till in its real window against the cloud stand-in, for journeys a shop
user walks: the stand-in started as the demo starts it, on the build's cloud
origin, and a fresh HOME for the program."""

import ctypes
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
from pathlib import Path

from processes import children, end, hold_tree, release, wait_ended
from window_test import Driver

REPO = Path(__file__).resolve().parents[2]
PROGRAM = Path(os.environ["WENDRILO_PROGRAM"]).resolve()
ORIGIN = os.environ.get("WENDRILO_CLOUD_ORIGIN", "http://127.0.0.1:8787")
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
ENTER = "\ue007"
F2 = "\ue032"
WATER = "6281001000017"


class StandIn:
    """The cloud stand-in process with a seeded demo shop."""

    def __init__(self):
        port = urllib.parse.urlsplit(ORIGIN).port
        try:
            self.call("GET", "/api/status")
        except OSError:
            pass
        else:
            # Another run's stand-in: resetting its world would break that run, and this one would test it.
            raise RuntimeError(f"something already answers on {ORIGIN}; the build's cloud origin must be free")
        self.log = tempfile.NamedTemporaryFile(prefix="wendrilo-stand-in-", suffix=".log", delete=False)
        self.process = subprocess.Popen(
            ["node", "--import", "tsx", "tools/cloud-double/src/main.ts", "--port", str(port), "--seed", "demo"],
            cwd=REPO, stdout=self.log, stderr=subprocess.STDOUT)
        # Only a guard against a stand-in that never answers: on a busy machine its start (TypeScript compiled
        # as it loads) takes tens of seconds.
        deadline = time.time() + 120
        while time.time() < deadline:
            try:
                self.call("GET", "/api/status")
                if self.process.poll() is None:
                    return
            except OSError:
                pass
            if self.process.poll() is not None:
                raise RuntimeError("the stand-in did not start: " + Path(self.log.name).read_text())
            time.sleep(0.1)
        raise RuntimeError("the stand-in did not answer")

    def call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(ORIGIN + path, data=data, method=method,
                                     headers={"content-type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=10) as answer:
                text = answer.read()
        except urllib.error.HTTPError as refused:
            text = refused.read()
        return json.loads(text) if text else None

    def demo(self, seed="demo"):
        return self.call("POST", "/__double/reset", {"seed": seed})["demo"]

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        os.unlink(self.log.name)


class TillWindow:
    """One program in its window with its own HOME, driven like a user would."""

    def __init__(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="wendrilo-till-"))
        self.program = self.tmp / "wendrilo"
        shutil.copy2(PROGRAM, self.program)
        self.home = self.tmp / "home"
        self.home.mkdir()
        self.env = dict(os.environ, HOME=str(self.home), WENDRILO_CLOUD_URL=ORIGIN)
        self.env.pop("XDG_DATA_HOME", None)
        self.start()

    def start(self):
        self.driver = Driver(self.program, self.env)
        self.wait("document.readyState === 'complete' && document.getElementById('root').childElementCount > 0")

    def close(self):
        """Ends the program with its driver. Whatever of it outlives the driver is ended too: the next test
        may need its ports (a hub's) and its files."""
        try:
            processes = hold_tree(self.program_pid())
        except RuntimeError:
            processes = []  # the program went before its driver
        self.driver.close()
        end(processes)
        shutil.rmtree(self.tmp, ignore_errors=True)

    @property
    def data_dir(self):
        """Where the program keeps its files under its HOME."""
        return self.home / ".local" / "share" / "com.wendrilo.till"

    def restart(self, kill=False):
        """Ends the program and starts it again on the same HOME: its window closed as the cashier closes it,
        or, with kill, the process killed outright as a power cut would. Answers once the new window is up."""
        program = self.program_pid()
        processes = hold_tree(program)
        try:
            if kill:
                processes[0].kill()  # the program itself, held first
            else:
                windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program)],
                                         capture_output=True, text=True).stdout.split()
                if not windows:
                    raise RuntimeError("the program shows no window to close")
                for window in windows:
                    ask_to_close(int(window))
            wait_ended(processes)
        finally:
            release(processes)
        try:
            self.driver.close()
        except OSError:
            pass  # the driver went with its program
        self.start()

    def program_pid(self):
        """The program the driver started: its child running this till's copy."""
        for child in children(self.driver.process.pid):
            try:
                if Path(f"/proc/{child}/exe").resolve() == self.program.resolve():
                    return child
            except OSError:
                pass  # gone since it was listed
        raise RuntimeError("the driver runs no program of this till")

    def run(self, script, *args):
        return self.driver.run(script, *args)

    def poll(self, script, *args, timeout=30):
        """Runs the script until it answers something true, and answers that."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                answer = self.driver.run(f"return {script}", *args)
                if answer:
                    return answer
            except urllib.error.HTTPError:
                pass  # the page is between documents, or not built far enough for the script yet
            time.sleep(0.1)
        body = self.driver.run("return document.body && document.body.innerText")
        raise AssertionError(f"never true: {script}\npage:\n{body}")

    def wait(self, condition, *args, timeout=30):
        self.poll(f"!!({condition})", *args, timeout=timeout)

    def wait_text(self, text, timeout=30):
        self.wait("document.body.innerText.includes(arguments[0])", text, timeout=timeout)

    def found(self, script, *args, timeout=30):
        """Waits for the script to find an element, and answers its WebDriver reference: the element found, not
        one looked for again after the page may have changed."""
        return self.poll(f"({script})", *args, timeout=timeout)[ELEMENT]

    def button(self, name, timeout=30):
        """Waits for an enabled button or link whose text is the name, and clicks it."""
        target = self.found("[...document.querySelectorAll('button, a')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled)",
                            name, timeout=timeout)
        self.driver.command("POST", f"/element/{target}/click", {})

    def field(self, label):
        """The input labelled so."""
        return self.found("[...document.querySelectorAll('label')].find((l) => l.textContent.trim() === arguments[0])?.control",
                          label)

    def type_into(self, element, text):
        self.driver.command("POST", f"/element/{element}/value", {"text": text})

    def type_focused(self, text):
        active = self.driver.command("GET", "/element/active")[ELEMENT]
        self.type_into(active, text)

    def local_item(self, key):
        return self.driver.run("return localStorage.getItem(arguments[0])", key)

    def reload(self):
        self.driver.command("POST", "/refresh", {})
        self.wait("document.readyState === 'complete' && document.getElementById('root').childElementCount > 0")

    def sign_in(self, email, password):
        self.type_into(self.field("البريد الإلكتروني أو الجوال"), email)
        self.type_into(self.field("كلمة المرور"), password)
        self.button("دخول")


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(window):
    """Sends the window the request a window manager sends when its close button is pressed
    (WM_DELETE_WINDOW), so that the program ends its own way. Destroying the window from outside
    instead makes the toolkit fail on it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("no X display to close the window on")
    try:
        event = _XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        if not x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise RuntimeError(f"the close request could not be sent to window {window}")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


LOCK_TITLE = "من يعمل الآن؟"


class TillTestCase(unittest.TestCase):
    """One stand-in for the file; a fresh demo shop and a fresh till for each test."""

    SEED = "demo"

    @classmethod
    def setUpClass(cls):
        cls.cloud = StandIn()

    @classmethod
    def tearDownClass(cls):
        cls.cloud.close()

    def setUp(self):
        self.demo = self.cloud.demo(self.SEED)
        self.till = TillWindow()
        self.addCleanup(self.till.close)

    def to_lock_screen(self):
        owner = self.demo["owner"]
        self.till.sign_in(owner["email"], owner["password"])
        self.till.button(self.demo["shopName"])
        self.till.wait_text(LOCK_TITLE)

    def sign_in_as(self, name, pin):
        """From the lock screen, the named staff member at the till with their PIN."""
        self.till.button(name, timeout=60)
        self.till.type_into(self.till.field("الرقم السري"), pin + ENTER)
        self.till.wait("document.querySelector('nav.wn-nav')")

    def sign_in_owner(self):
        """The shop signed in and the owner at the till with the demo PIN."""
        self.to_lock_screen()
        self.sign_in_as("صاحب المتجر", "1357")

    def choose(self, label, value):
        """Picks the option of that value in the select labelled so."""
        select = self.till.field(label)
        option = self.till.found("arguments[0].querySelector(`option[value=\"${arguments[1]}\"]`)", {ELEMENT: select}, value)
        self.till.driver.command("POST", f"/element/{option}/click", {})

    def set_new_pin(self, pin):
        """In the staff sign-in section, the chosen staff member's PIN. A new record reaches the stand-in with the
        next push; until then it refuses the PIN, so it is set again until taken."""
        deadline = time.time() + 60
        while True:
            self.till.type_into(self.till.field("الرمز السري الجديد"), pin)
            self.till.type_into(self.till.field("الرمز السري مرة أخرى"), pin)
            self.till.button("تعيين الرمز السري")
            time.sleep(1)
            if "تم تعيين الرمز السري." in self.till.run("return document.body.innerText"):
                return
            self.assertLess(time.time(), deadline, "the stand-in never took the new staff member's PIN")
            self.till.run("[...document.querySelectorAll('input[type=password]')].forEach((i) => { i.value = ''; })")

    def sell_water_for_cash(self, navigate=True):
        """A bottle of water scanned and paid with 10.00 in cash; answers the invoice number shown."""
        if navigate:
            self.till.button("شاشة البيع")
        self.till.wait("document.activeElement && document.activeElement.id === 'wn-scan-input'", timeout=60)
        self.till.type_focused(WATER + ENTER)
        self.till.wait("document.querySelectorAll('table.wn-cart tbody tr').length === 1")
        self.till.type_focused(F2)
        self.till.wait("document.querySelector('[role=dialog]') && document.activeElement.name === 'tender-0'")
        self.till.type_focused("10.00")
        self.till.type_focused(ENTER)
        self.till.wait_text("تم البيع")
        return self.till.run("return document.querySelector('[aria-labelledby=wn-success-title] p bdi').textContent")
