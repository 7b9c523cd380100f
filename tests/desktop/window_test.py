#!/usr/bin/env python3
"""End-to-end test of the till's window: drives the real program through
WebKitWebDriver under the display given by DISPLAY (ctest starts it under
xvfb-run) and checks what the page and the native window show."""

import base64
import faulthandler
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request
from pathlib import Path

from processes import end, hold_tree

PROGRAM = Path(os.environ["WENDRILO_PROGRAM"]).resolve()
ARTIFACTS = Path(os.environ.get("WENDRILO_ARTIFACTS", "test-artifacts")).resolve()
TITLE = "ويندريلو — نظام نقاط البيع"

# A journey that hangs names its line: every thread's stack goes to stderr, and the journey ends, a little
# before its runner would kill it without a word.
if os.environ.get("WENDRILO_JOURNEY_STACKS_AFTER"):
    faulthandler.dump_traceback_later(float(os.environ["WENDRILO_JOURNEY_STACKS_AFTER"]), exit=True)

# The start of a script that watches what the page posts to the shell: it keeps
# the handler's own postMessage as `post` to put back.
WATCHING_POSTS = """
    const done = arguments[0];
    const internals = window.__WENDRILO_INTERNALS__;
    const handler = window.webkit.messageHandlers.wendrilo;
    const post = handler.postMessage;
"""

# Calls the page makes through the bridge, and how each settles. Add a row per
# command as the commands land (for example "wendrilo_db_open").
BRIDGE_CASES = [
    ("wendrilo_no_such_command", {}, False, "Command wendrilo_no_such_command not found"),
    ("plugin:fs|remove", {"path": "/tmp/x"}, False, "Command plugin:fs|remove not allowed by ACL"),
    ("plugin:fs|read_file", {"path": "/etc/passwd"}, False,
     "fs.read_file: only a file chosen in a dialog during this run can be used"),
    ("plugin:opener|open_url", {"url": "ftp://example.com/"}, False,
     "opener.open_url: the URL is outside the allowed scope"),
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    """A WebKitWebDriver process and one session on the program."""

    def __init__(self, program, env=None):
        self.port = free_port()
        # What the driver and the program it starts say, kept to show if no session comes.
        self.said = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["WebKitWebDriver", f"--port={self.port}", "--host=local"],
            env=env, stdout=self.said, stderr=subprocess.STDOUT)
        self.base = f"http://127.0.0.1:{self.port}"
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": str(program), "args": ["--automation"]}}}}
        try:
            self._wait_ready()
            # The program starts within this request: a busy machine can take well over a minute.
            self.session = self.request("POST", "/session", caps, timeout=180)["sessionId"]
        except BaseException:
            # A driver that never gave a session is ended with whatever program it started, once the log
            # says what each of them was doing.
            processes = hold_tree(self.process.pid)
            for process in processes:
                print(f"no session: process {process.describe()}", file=sys.stderr)
            end(processes)
            self.said.seek(0)
            print("no session: the driver and its program said:\n" + self.said.read()[-4000:].decode(errors="replace"),
                  file=sys.stderr)
            self.said.close()
            self.process.wait(10)
            raise

    def _wait_ready(self):
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                self.request("GET", "/status")
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("WebKitWebDriver did not start")

    def request(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(req, timeout=timeout) as answer:
            return json.loads(answer.read())["value"]

    def command(self, method, path, body=None):
        return self.request(method, f"/session/{self.session}{path}", body)

    def run_async(self, script, *args):
        return self.command("POST", "/execute/async", {"script": script, "args": list(args)})

    def run(self, script, *args):
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def wait_for(self, script, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.run(script):
                return
            time.sleep(0.1)
        raise AssertionError(f"never true: {script}")

    def close(self):
        try:
            self.request("DELETE", f"/session/{self.session}")
        except urllib.error.HTTPError:
            pass  # the driver may already have let the program go
        finally:
            self.process.terminate()
            self.process.wait(10)
            self.said.close()


# Settles the call as {ok, value} so both outcomes reach the test.
CALL = """
const [cmd, args, done] = arguments;
window.__WENDRILO_INTERNALS__.invoke(cmd, args).then(
  (value) => done({ ok: true, value }), (value) => done({ ok: false, value }));
"""


def window_titles():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                         capture_output=True, text=True).stdout.split()
    titles = []
    for window in out:
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout
        titles.append(name.strip())
    return titles


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A copy far from the source tree: the page can only come from the
        # files compiled into the program.
        cls.tmp = Path(tempfile.mkdtemp(prefix="wendrilo-window-"))
        cls.program = cls.tmp / "wendrilo"
        shutil.copy2(PROGRAM, cls.program)
        cls.home = cls.tmp / "home"
        cls.home.mkdir()
        env = dict(os.environ, HOME=str(cls.home))
        env.pop("XDG_DATA_HOME", None)
        cls.driver = Driver(cls.program, env)
        cls.driver.wait_for("return document.readyState === 'complete' && !!window.__WENDRILO_INTERNALS__")

    @classmethod
    def tearDownClass(cls):
        cls.driver.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_page_is_the_embedded_front_end(self):
        self.assertEqual(self.driver.command("GET", "/url"), "wendrilo://localhost/pos/index.html")
        self.assertIs(self.driver.run("return window.__WENDRILO_DESKTOP__"), True)
        built = (PROGRAM.parent.parent / "web" / "dist" / "index.html")
        if built.exists():
            title = built.read_text().split("<title>")[1].split("</title>")[0]
            self.assertEqual(self.driver.command("GET", "/title"), title)

    def test_boot_overlay_leaves_once_the_application_mounts(self):
        self.driver.wait_for("return !document.getElementById('wn-boot-shell') && "
                             "document.getElementById('root').childElementCount > 0")

    def test_native_window_title(self):
        self.assertIn(TITLE, window_titles())

    def test_bridge_calls(self):
        for cmd, args, ok, value in BRIDGE_CASES:
            with self.subTest(cmd=cmd):
                self.assertEqual(self.driver.run_async(CALL, cmd, args), {"ok": ok, "value": value})

    def test_calls_of_one_turn_travel_as_one_message_and_each_is_answered(self):
        # Every case of the table at once, with the hardware id, in one turn of the page.
        answer = self.driver.run_async("""
            const [cases, done] = arguments;
            const handler = window.webkit.messageHandlers.wendrilo;
            const post = handler.postMessage;
            const messages = [];
            handler.postMessage = function (text) { messages.push(text); return post.call(this, text); };
            const settled = (promise) => promise.then(
              (value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
            const calls = [["wendrilo_hardware_id", {}], ...cases].map(
              ([cmd, args]) => settled(window.__WENDRILO_INTERNALS__.invoke(cmd, args)));
            Promise.all(calls).then((answers) => {
              handler.postMessage = post;
              done({ messages: messages.map((text) => JSON.parse(text).length), answers });
            });
        """, [[cmd, args] for cmd, args, _, _ in BRIDGE_CASES])
        self.assertEqual(answer["messages"], [1 + len(BRIDGE_CASES)])
        self.assertTrue(answer["answers"][0]["ok"], answer)
        self.assertRegex(answer["answers"][0]["value"], r"^WDL-")
        self.assertEqual(answer["answers"][1:], [{"ok": ok, "value": value} for _, _, ok, value in BRIDGE_CASES])

    def test_a_call_that_cannot_be_written_keeps_its_whole_turn_from_going(self):
        answer = self.driver.run_async(WATCHING_POSTS + """
            let posted = 0;
            handler.postMessage = function (text) { posted += 1; return post.call(this, text); };
            const settled = (promise) => promise.then(() => "answered", (value) => String(value));
            const turn = [internals.invoke("wendrilo_hardware_id", {}), internals.invoke("wendrilo_hardware_id", { n: 1n })];
            Promise.all(turn.map(settled)).then((answers) => {
              handler.postMessage = post;
              done({ posted, answers });
            });
        """)
        self.assertEqual(answer["posted"], 0, answer)
        self.assertEqual(len(set(answer["answers"])), 1, answer)
        self.assertRegex(answer["answers"][0], "BigInt")
        self.assertTrue(self.driver.run_async(CALL, "wendrilo_hardware_id", {})["ok"])

    def test_a_built_command_resolves(self):
        answer = self.driver.run_async(CALL, "wendrilo_hardware_id", {})
        self.assertTrue(answer["ok"], answer)
        self.assertRegex(answer["value"], r"^WDL-[0-9A-F]{8}-[0-9A-F]{8}-[0-9A-F]{8}$")

    def test_a_deeply_nested_message_is_refused_and_the_till_answers_on(self):
        # 100 000 nested arrays, about 200 KB, posted straight to the bridge's
        # handler: no id can be read, and no promise of the page waits for it.
        self.driver.run("""
            const depth = 100000;
            window.webkit.messageHandlers.wendrilo.postMessage('['.repeat(depth) + ']'.repeat(depth));
        """)
        # A call the bridge cannot read settles with the reason instead of
        # leaving its promise waiting; the calls after it answer as usual.
        deep = self.driver.run_async("""
            const done = arguments[0];
            let x = [];
            for (let i = 0; i < 100; i++) x = [x];
            window.__WENDRILO_INTERNALS__.invoke("wendrilo_hardware_id", { x }).then(
              (value) => done({ ok: true, value }), (value) => done({ ok: false, value }));
        """)
        self.assertEqual(deep, {"ok": False, "value":
                                "the bridge could not read this call: invalid JSON: nested deeper than 64 levels"})
        answer = self.driver.run_async(CALL, "wendrilo_hardware_id", {})
        self.assertTrue(answer["ok"], answer)

    def test_long_calls_cross_in_pieces_and_answer_whole(self):
        # Texts past what one message carries cheaply, of two bytes a character: Arabic throughout, and ASCII
        # with a little Arabic; quotes, backslashes and a surrogate pair wherever a piece may end.
        answer = self.driver.run_async(WATCHING_POSTS + """
            const texts = ["مر \\\"😀".repeat(9000), ("x".repeat(40) + "م😀\\\"").repeat(700)];
            (async () => {
              await internals.invoke("wendrilo_db_open", { filename: "pieces-test.sqlite3" });
              const out = [];
              for (const text of texts) {
                const sent = [];
                handler.postMessage = function (piece) { sent.push(piece[0]); return post.call(this, piece); };
                const value = await internals.invoke("wendrilo_db_select", { sql: "SELECT ? AS v", params: [text] });
                handler.postMessage = post;
                out.push({ same: value[0].v === text, pieces: sent.length, marks: sent[0] + sent.at(-1) });
              }
              return out;
            })().then(done, (error) => done(String(error)));
        """)
        for result in answer:
            self.assertEqual(result["marks"], "<>", answer)
            self.assertGreater(result["pieces"], 2, answer)
            self.assertTrue(result["same"], answer)

    def test_stray_pieces_posted_to_the_handler_spoil_no_call(self):
        self.driver.run("""
            const handler = window.webkit.messageHandlers.wendrilo;
            handler.postMessage('+{"id":1,');
            handler.postMessage('<{"id":2,"cmd":');
        """)
        answer = self.driver.run_async(CALL, "wendrilo_hardware_id", {})
        self.assertTrue(answer["ok"], answer)
        # A long call after them starts afresh with its own first piece.
        long = self.driver.run_async(CALL, "wendrilo_no_such_command", {"pad": "x" * 20000})
        self.assertEqual(long, {"ok": False, "value": "Command wendrilo_no_such_command not found"})

    def test_policy_blocks_an_inline_script_without_its_hash(self):
        blocked = self.driver.run_async("""
            const done = arguments[0];
            window.__wn_ran = false;
            document.addEventListener("securitypolicyviolation", (e) => done(e.violatedDirective), { once: true });
            const s = document.createElement("script");
            s.textContent = "window.__wn_ran = true";
            document.head.appendChild(s);
            setTimeout(() => done(window.__wn_ran ? "ran" : "silent"), 2000);
        """)
        self.assertTrue(blocked.startswith("script-src"), blocked)

    def test_screenshot(self):
        ARTIFACTS.mkdir(parents=True, exist_ok=True)
        png = base64.b64decode(self.driver.command("GET", "/screenshot"))
        (ARTIFACTS / "desktop-window.png").write_bytes(png)
        self.assertTrue(png.startswith(b"\x89PNG"))


class NoDataDirectoryTest(unittest.TestCase):
    def test_window_opens_and_says_the_hub_is_off(self):
        env = {k: v for k, v in os.environ.items() if k not in ("HOME", "XDG_DATA_HOME")}
        with tempfile.TemporaryDirectory() as tmp:
            log = Path(tmp) / "stderr"
            with open(log, "wb") as err:
                program = subprocess.Popen([str(PROGRAM)], env=env, cwd=tmp, stderr=err)
            try:
                # Only a guard against a window that never comes: a loaded machine can take its time.
                said = "[wendrilo] LAN hub disabled: no app data directory\n"
                deadline = time.time() + 60
                while (TITLE not in window_titles() or said not in log.read_text()) and time.time() < deadline:
                    time.sleep(0.2)
                self.assertIn(TITLE, window_titles())
                self.assertIsNone(program.poll())
            finally:
                program.terminate()
                program.wait(10)
            # The hub's line may come after the window: both are waited for above.
            self.assertIn(said, log.read_text())


if __name__ == "__main__":
    unittest.main(verbosity=2)
