"""A flood of connections from the other machine of the LAN, held idle after a
request, trickling their request heads, or spread over many addresses so that
they fill the hub: a till's sync through the hub is still answered."""

import subprocess
import unittest
from pathlib import Path

from hub_lan import ADDR, PEER, PEER_ADDR, PORT, Hub, StandIn, hub_request, in_namespace, on_peer

TILL = "01D" + "D" * 23
FLOOD = Path(__file__).with_name("hub_flood.py")
# More addresses on the other machine: thirty connections from each stay under the
# hub's limit for one address, and together they are more than it serves at once.
EXTRA_ADDRS = [f"192.0.2.{n}" for n in range(101, 111)]


@unittest.skipUnless(in_namespace(), "runs inside run-in-netns only")
class FloodFromTheLan(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stand_in = StandIn()
        tenant = cls.stand_in.demo()["tenantUid"]
        cls.token = cls.stand_in.call("POST", "/__double/tokens", {"sub": "owner", "ten": tenant, "dev": TILL,
                                                                   "expiresIn": 3600})["accessToken"]
        cls.hub = Hub()
        assert cls.hub.configure(True, ADDR)["view"]["listening"]
        for addr in EXTRA_ADDRS:
            on_peer("ip", "addr", "add", f"{addr}/24", "dev", "lan1").check_returncode()

    @classmethod
    def tearDownClass(cls):
        cls.hub.remove()
        cls.stand_in.close()

    def flood(self, mode, sources, per_source):
        """The flood running on the other machine once it says it is ready; ended by the test's cleanup."""
        process = subprocess.Popen(["ip", "netns", "exec", PEER, "python3", str(FLOOD), mode, ADDR, str(PORT),
                                    ",".join(sources), str(per_source)],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

        def end():
            process.stdin.close()
            process.wait(30)
        self.addCleanup(end)
        ready = process.stdout.readline().split()
        self.assertEqual(ready[:1], ["ready"], "the flood could not start")
        return int(ready[1])

    def assert_till_syncs(self):
        # A till's own time for a sync; nothing here measures the hub's speed.
        answer = hub_request("GET", "/api/sync/pull?since=0", self.token, TILL, timeout=15)
        self.assertEqual(answer and answer[0], 200)

    def test_idle_connections_from_one_address(self):
        held = self.flood("idle", [PEER_ADDR], 300)
        self.assertLess(held, 300, "one address holds only its share of the hub")
        self.assert_till_syncs()

    def test_connections_trickling_their_heads_from_one_address(self):
        self.flood("trickle", [PEER_ADDR], 300)
        self.assert_till_syncs()
        self.assert_till_syncs()

    def test_idle_connections_that_fill_the_hub(self):
        held = self.flood("idle", EXTRA_ADDRS, 30)
        self.assertEqual(held, 300, "each address stays within its share")
        self.assert_till_syncs()


if __name__ == "__main__":
    unittest.main(verbosity=2)
