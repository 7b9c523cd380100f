"""A LAN hub as a shop runs it, inside the network namespace of run-in-netns:
the program's own commands through wendrilo-doors (its start-up hook starts the
hub when its settings say so), the cloud stand-in on this namespace's loopback,
and the peer namespace standing for the other tills' machine."""

import http.client
import json
import os
import queue
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests/desktop"))
# The stand-in listens on this namespace's own loopback: no other run can hold the port.
os.environ.setdefault("WENDRILO_CLOUD_ORIGIN", "http://127.0.0.1:8791")
from till_window import ORIGIN, StandIn  # noqa: E402

DOORS = Path(os.environ["WENDRILO_DOORS"]).resolve()
ADDR = os.environ.get("WENDRILO_NETNS_ADDR", "")
PEER = os.environ.get("WENDRILO_NETNS_PEER", "")
PEER_ADDR = os.environ.get("WENDRILO_NETNS_PEER_ADDR", "")
PORT = 7431
HUB = f"https://{ADDR}:{PORT}"


UNVERIFIED = ssl._create_unverified_context()  # the tests read answers, not the hub's identity


def hub_request(method, path, token, device, body=None, timeout=15):
    """One request on a new connection, as a till makes it; (status, parsed body) or None unanswered."""
    connection = http.client.HTTPSConnection(ADDR, PORT, timeout=timeout, context=UNVERIFIED)
    headers = {"Authorization": "Bearer " + token, "X-Device-Id": device, "Content-Type": "application/json"}
    try:
        connection.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
        answer = connection.getresponse()
        text = answer.read()
        return answer.status, json.loads(text) if text else None
    except (OSError, http.client.HTTPException, ValueError):
        return None
    finally:
        connection.close()


def in_namespace():
    return bool(ADDR and PEER)


def on_peer(*command, timeout=60, input=None):
    """A command run on the other machine of the LAN; its completed process."""
    return subprocess.run(["ip", "netns", "exec", PEER, *command], capture_output=True, timeout=timeout, input=input)


class Hub:
    """wendrilo-doors with its own data directory, COMPUTERNAME=TILL1 and the
    stand-in as its cloud. Its answers, its output lines and its log lines are
    collected as they come."""

    def __init__(self, home=None, extra_env=None):
        self.home = Path(home or tempfile.mkdtemp(prefix="wendrilo-hub-"))
        self.extra_env = extra_env or {}
        self.start()

    @property
    def data_dir(self):
        return self.home / "data/com.wendrilo.till"

    def start(self):
        env = dict(os.environ, HOME=str(self.home), XDG_DATA_HOME=str(self.home / "data"),
                   XDG_STATE_HOME=str(self.home / "state"), COMPUTERNAME="TILL1", WENDRILO_CLOUD_URL=ORIGIN,
                   **self.extra_env)
        self.process = subprocess.Popen([str(DOORS)], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env, text=True, bufsize=1)
        self.answers = {}
        self.answered = threading.Condition()
        self.output = queue.Queue()
        self.log = []
        self.next_id = 0
        threading.Thread(target=self._read_stdout, args=(self.process,), daemon=True).start()
        threading.Thread(target=self._read_stderr, args=(self.process,), daemon=True).start()

    def _read_stdout(self, process):
        for line in process.stdout:
            if line.startswith("[wendrilo]"):
                self.output.put(line.rstrip("\n"))
                continue
            answer = json.loads(line)
            with self.answered:
                self.answers[answer["id"]] = answer
                self.answered.notify_all()

    def _read_stderr(self, process):
        for line in process.stderr:
            self.log.append(line.rstrip("\n"))

    def send(self, cmd, args=None):
        """Sends one command; its id, to wait for with answer()."""
        self.next_id += 1
        self.process.stdin.write(json.dumps({"id": self.next_id, "cmd": cmd, "args": args or {}}) + "\n")
        self.process.stdin.flush()
        return self.next_id

    def answer(self, ident, timeout=60):
        with self.answered:
            if not self.answered.wait_for(lambda: ident in self.answers, timeout):
                raise TimeoutError(f"no answer to command {ident}; log: {self.log[-5:]}")
            return self.answers.pop(ident)

    def call(self, cmd, args=None):
        answer = self.answer(self.send(cmd, args))
        if not answer["ok"]:
            raise AssertionError(f"{cmd} failed: {answer['error']}")
        return answer["value"]

    def configure(self, enabled, bind):
        return self.call("wendrilo_lan_hub_configure", {"enabled": enabled, "bind": bind})

    def output_line(self, timeout=30):
        return self.output.get(timeout=timeout)

    def threads_named(self, name):
        tasks = Path(f"/proc/{self.process.pid}/task")
        return sum(1 for task in tasks.iterdir() if (task / "comm").read_text().strip() == name)

    def kill(self):
        """SIGKILL, as a power cut or a crash ends it."""
        self.process.send_signal(signal.SIGKILL)
        self.process.wait(10)

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.kill()

    def remove(self):
        self.close()
        shutil.rmtree(self.home, ignore_errors=True)


def wait_until(condition, timeout=30, what="the condition"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


class HubAndCloudCase(unittest.TestCase):
    """Each test with a stand-in holding the demo shop and a hub serving on this namespace's LAN address."""

    OBSERVER = "01C" + "C" * 23

    def setUp(self):
        self.stand_in = StandIn()
        self.addCleanup(self.stand_in.close)
        self.tenant = self.stand_in.demo()["tenantUid"]
        self.hub = Hub()
        self.addCleanup(lambda: self.hub.remove())
        self.assertEqual(self.hub.configure(True, ADDR)["view"]["listening"], True)

    def token(self, device):
        return self.stand_in.call("POST", "/__double/tokens", {"sub": "owner", "ten": self.tenant, "dev": device,
                                                               "expiresIn": 3600})["accessToken"]

    def log_of_the_cloud(self):
        """Every event of the shop's log, read by a third device straight from the cloud."""
        observer, since, log = self.token(self.OBSERVER), 0, []
        while True:
            request = urllib.request.Request(f"{ORIGIN}/api/sync/pull?since={since}&limit=1000",
                                             headers={"Authorization": "Bearer " + observer})
            with urllib.request.urlopen(request, timeout=10) as answer:
                page = json.loads(answer.read())
            log += page["events"]
            if not page["hasMore"]:
                return log
            since = page["events"][-1]["version"]
