"""The LAN hub on a shop LAN of its own (run by run-in-netns): configured through
the program's command, reached from the other machine at 192.0.2.20:7431 by curl,
openssl and raw sockets, and found there by mDNS."""

import base64
import hashlib
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

from hub_lan import ADDR, HUB, REPO, PEER_ADDR, PORT, Hub, StandIn, in_namespace, on_peer, wait_until

LOOKUP = os.environ.get("WENDRILO_MDNS_LOOKUP", "")
SERVICE = "_wendrilo._tcp.local."


def peer_curl(*options, path="/api/lan/status"):
    """The whole answer, head and body, as the other machine gets it."""
    return on_peer("curl", "-sk", "-i", "--max-time", "10", *options, HUB + path).stdout


def status_line(answer):
    return answer.split(b"\r\n", 1)[0].decode()


def head_and_body(answer):
    head, _, body = answer.partition(b"\r\n\r\n")
    return head.decode(), body


def lookup(seconds=3):
    """The instances an mDNS browse from the other machine finds: name -> fields."""
    text = on_peer(LOOKUP, PEER_ADDR, SERVICE, str(seconds), timeout=seconds + 30).stdout.decode()
    found = {}
    for block in filter(None, text.split("\n\n")):
        fields = {"txt": {}}
        for line in block.splitlines():
            key, _, value = line.partition(" ")
            if key == "txt":
                name, _, pair_value = value.partition("=")
                fields["txt"][name] = pair_value
            else:
                fields[key] = value
        found[fields["instance"]] = fields
    return found


@unittest.skipUnless(in_namespace(), "runs inside run-in-netns only")
class HubOnTheLan(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stand_in = StandIn()

    @classmethod
    def tearDownClass(cls):
        cls.stand_in.close()

    def setUp(self):
        self.hub = None

    def tearDown(self):
        if self.hub:
            self.hub.remove()

    def start(self, **env):
        self.hub = Hub(extra_env=env)
        return self.hub

    def settings_file(self):
        return (self.hub.data_dir / "lan-hub-settings.json").read_text()

    def test_configure_serves_on_the_lan_address(self):
        hub = self.start()
        applied = hub.configure(True, " 192.0.2.20 ")
        self.assertEqual(applied["kind"], "applied")
        self.assertEqual(applied["view"]["listening"], True)
        self.assertEqual(applied["view"]["port"], PORT)
        self.assertEqual(self.settings_file(), '{\n  "enabled": true,\n  "bind": "192.0.2.20"\n}')
        covers = hub.output_line()
        self.assertTrue(covers.startswith("[wendrilo] LAN hub certificate covers "), covers)
        for name in ("192.0.2.20", "TILL1", "TILL1.local", "localhost"):
            self.assertIn(name, covers.split("covers ", 1)[1].split(", "))
        self.assertEqual(hub.output_line(), "[wendrilo] LAN hub on https://192.0.2.20:7431 (advertising _wendrilo._tcp.local.)")
        # Each worker names itself as it starts, a moment after the launch returns.
        wait_until(lambda: hub.threads_named("wendrilo-hub") == 2, timeout=10, what="two wendrilo-hub threads")

        before = self.settings_file()
        for bind, code in [("0.0.0.0", "lan_hub_interface_invalid"), ("239.1.2.3", "lan_hub_interface_invalid"),
                           ("203.0.113.9", "lan_hub_interface_unknown"), ("", "lan_hub_interface_required")]:
            refused = hub.configure(True, bind)
            self.assertEqual((refused["kind"], refused["code"]), ("refused", code), bind)
        self.assertEqual(self.settings_file(), before)
        self.assertEqual(status_line(peer_curl()), "HTTP/1.1 200 OK")

        # The same settings twice: each stops the hub and binds 7431 again.
        for _ in range(2):
            self.assertEqual(hub.configure(True, "192.0.2.20")["view"]["listening"], True)
        self.assertEqual(status_line(peer_curl()), "HTTP/1.1 200 OK")
        # The stopped hubs' workers are gone: two remain.
        wait_until(lambda: hub.threads_named("wendrilo-hub") == 2, timeout=10, what="two wendrilo-hub threads")

        # Configures racing each other: whichever lands last, file and hub agree.
        calls = [hub.send("wendrilo_lan_hub_configure", {"enabled": i % 2 == 0, "bind": "192.0.2.20"})
                 for i in range(7)]
        for call in calls:
            self.assertTrue(hub.answer(call)["ok"])
        enabled = '"enabled": true' in self.settings_file()
        self.assertEqual(hub.call("wendrilo_lan_hub_settings")["listening"], enabled)
        self.assertEqual(status_line(peer_curl()) == "HTTP/1.1 200 OK", enabled)

    def test_front_door(self):
        hub = self.start()
        hub.configure(True, "192.0.2.20")
        link = f"https://<اسم-الجهاز>.local:{PORT}/"
        body = (f"هذا الرابط لم يعد يعمل على http. استخدم https من فضلك:\n  {link}\n\n"
                f"         This hub no longer answers on http. Use https instead:\n  {link}\n").encode()
        expected = (b"HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2, HTTP/1.1\r\nConnection: close\r\n"
                    b"Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + str(len(body)).encode() +
                    b"\r\n\r\n" + body)
        self.assertEqual(on_peer("curl", "-si", "--max-time", "5", f"http://{ADDR}:{PORT}/").stdout, expected)

        target = f"{ADDR}:{PORT}"
        for version, refused in [("-tls1_1", True), ("-tls1_2", False), ("-tls1_3", False)]:
            done = on_peer("openssl", "s_client", "-connect", target, version, input=b"", timeout=20)
            self.assertEqual(done.returncode != 0, refused, version)

        answer = peer_curl("-X", "POST")
        self.assertEqual(status_line(answer), "HTTP/1.1 405 Method Not Allowed")
        self.assertIn("\r\nAllow: GET, HEAD", head_and_body(answer)[0])

        with tempfile.NamedTemporaryFile() as big:
            big.write(b"x" * (3 * 1024 * 1024))
            big.flush()
            answer = peer_curl("-X", "POST", "--data-binary", "@" + big.name, path="/api/lan/pair")
        self.assertEqual(status_line(answer), "HTTP/1.1 413 Payload Too Large")

    def test_silent_and_surplus_clients(self):
        hub = self.start()
        hub.configure(True, "192.0.2.20")
        # A client that never speaks is dropped once the opening time (5 s) is out.
        silent = on_peer("python3", "-c", f"""
import socket
import subprocess
s = socket.create_connection(("{ADDR}", {PORT}), timeout=5)
s.settimeout(20)
print(s.recv(1) == b"")""", timeout=40)
        self.assertEqual(silent.stdout.strip(), b"True", silent.stderr)

        # 300 connections from one machine: it holds its share of 32, the rest are
        # closed at once; once one of its own ends, it is served again.
        held = on_peer("python3", "-c", f"""
import socket, ssl, threading, time
context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
context.check_hostname = False
context.verify_mode = ssl.CERT_NONE
served, lock, keep = [], threading.Lock(), []
def hold():
    try:
        s = socket.create_connection(("{ADDR}", {PORT}), timeout=20)
        s.settimeout(6)
        t = context.wrap_socket(s)
        with lock:
            served.append(t)
    except OSError as failed:
        with lock:
            keep.append(failed)
threads = [threading.Thread(target=hold) for _ in range(300)]
for t in threads: t.start()
for t in threads: t.join()
print(len(served))
served[0].close()
for attempt in range(50):  # until the hub has seen that one end
    try:
        s = socket.create_connection(("{ADDR}", {PORT}), timeout=20)
        s.settimeout(10)
        context.wrap_socket(s)
        break
    except OSError:
        time.sleep(0.1)
else:
    raise SystemExit("never served again")
print("served after one ended")""", timeout=120)
        self.assertEqual(held.stdout.decode().split("\n")[:2], ["32", "served after one ended"], held.stderr)
        # Once the surplus has gone the hub serves as before.
        self.assertEqual(status_line(peer_curl()), "HTTP/1.1 200 OK")

    def test_status_and_static_bundle(self):
        web = Path(tempfile.mkdtemp(prefix="wendrilo-lan-web-"))
        self.addCleanup(shutil.rmtree, web)
        (web / "assets").mkdir()
        (web / "index.html").write_text("<html>index</html>")
        (web / "assets/a.js").write_text("export const a = 1;")
        hub = self.start(WENDRILO_LAN_WEB_ROOT=str(web))
        hub.configure(True, "192.0.2.20")
        self.assertEqual(on_peer("curl", "-sk", HUB + "/api/lan/status").stdout,
                         b'{"hub":"wendrilo","port":7431,"serviceType":"_wendrilo._tcp.local."}')
        cases = [
            ("/", "HTTP/1.1 200 OK", "cache-control: no-cache", b"<html>index</html>"),
            ("/assets/a.js", "HTTP/1.1 200 OK", "cache-control: public, max-age=31536000, immutable",
             b"export const a = 1;"),
            ("/settings", "HTTP/1.1 200 OK", "cache-control: no-cache", b"<html>index</html>"),
            ("/../x", "HTTP/1.1 404 Not Found", None, b""),
        ]
        for path, status, header, body in cases:
            answer = peer_curl("--path-as-is", path=path)
            head, got = head_and_body(answer)
            self.assertEqual(status_line(answer), status, path)
            self.assertEqual(got, body, path)
            if header:
                self.assertIn("\r\n" + header + "\r\n", head, path)

    def test_chromium_loads_the_bundle_cross_origin_isolated(self):
        # The bundle as scripts/build-lan-web builds it: once with the tree where ctest built it, else here.
        web = Path(os.environ.get("WENDRILO_TEST_LAN_WEB", "/nonexistent"))
        if not (web / "index.html").exists():
            web = Path(tempfile.mkdtemp(prefix="wendrilo-lan-web-")) / "lan-web"
            self.addCleanup(shutil.rmtree, web.parent)
            subprocess.run([REPO / "scripts/build-lan-web"], env=dict(os.environ, WENDRILO_LAN_WEB_OUT=str(web)),
                           check=True, capture_output=True, timeout=600)
        hub = self.start(WENDRILO_LAN_WEB_ROOT=str(web))
        hub.configure(True, ADDR)
        # The hub's key pin, as a till pins it: the SHA-256 of its public key.
        key = subprocess.run(["openssl", "x509", "-in", hub.data_dir / "lan-hub-cert.pem", "-pubkey", "-noout"],
                             capture_output=True, check=True).stdout
        der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key, capture_output=True,
                             check=True).stdout
        pin = base64.b64encode(hashlib.sha256(der).digest()).decode()
        def load(trusted_pin):
            return subprocess.run(["node", Path(__file__).with_name("isolated_page.mjs"), HUB + "/", trusted_pin],
                                  cwd=REPO, capture_output=True, timeout=120)
        # Trusting another key, the browser refuses the hub's certificate.
        self.assertNotEqual(load(base64.b64encode(bytes(32)).decode()).returncode, 0)
        seen = load(pin)
        self.assertEqual(seen.returncode, 0, seen.stderr.decode()[-2000:])
        page = json.loads(seen.stdout)
        self.assertEqual(page["status"], 200)
        self.assertIs(page["crossOriginIsolated"], True)
        self.assertGreater(page["scripts"], 0)

    @unittest.skipUnless(LOOKUP, "needs mdns-lookup")
    def test_found_by_mdns_and_withdrawn(self):
        hub = self.start()
        hub.configure(True, "192.0.2.20")
        found = lookup()
        self.assertEqual(list(found), ["Wendrilo on TILL1." + SERVICE])
        fields = found["Wendrilo on TILL1." + SERVICE]
        self.assertEqual((fields["host"], fields["address"], fields["port"]), ("TILL1.local.", ADDR, str(PORT)))
        self.assertEqual(fields["txt"], {"hub": "wendrilo", "path": "/", "api": "/api", "port": str(PORT),
                                         "scheme": "https"})

        # A browser that saw it sees it go: the goodbyes end its records at once, not after their two minutes.
        browsing = {}
        browser = threading.Thread(target=lambda: browsing.update(lookup(seconds=8)))
        browser.start()
        time.sleep(3)
        hub.configure(False, "192.0.2.20")
        browser.join()
        self.assertEqual(browsing, {})

    def test_a_failing_responder_leaves_the_hub_serving(self):
        # Port 5353 held without sharing: the responder cannot open its socket.
        blocker = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        blocker.bind(("0.0.0.0", 5353))
        try:
            hub = self.start()
            self.assertEqual(hub.configure(True, "192.0.2.20")["view"]["listening"], True)
            line = wait_until(lambda: next((l for l in hub.log if "not discoverable" in l), None),
                              what="the not-discoverable line")
            self.assertRegex(line, r"^\[wendrilo\] LAN hub is not discoverable \(.+\); reachable at :7431$")
            self.assertEqual(status_line(peer_curl()), "HTTP/1.1 200 OK")
        finally:
            blocker.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
