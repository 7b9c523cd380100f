"""The hub killed while the cloud is out, and again while the cloud holds one of its
flush batches: two tills keep pushing sales through it, resending whatever went
unanswered, and once the cloud is back every sale reaches it once, each till's in
the order it pushed them, with nothing left behind and nothing dead-lettered."""

import threading
import time
import unittest

from hub_lan import HubAndCloudCase, hub_request, in_namespace, wait_until

TILLS = {"A": "01A" + "A" * 23, "B": "01B" + "B" * 23}
EVENTS_PER_TILL = 400
PER_PUSH = 10


class Till(threading.Thread):
    """Pushes its sales in order, ten to a push, resending a push until it is answered 200."""

    def __init__(self, name, device, token):
        super().__init__(daemon=True)
        self.device, self.token = device, token
        self.events = [{"eventId": f"{name}-{i:04d}", "tableName": "sales", "action": "insert",
                        "rowUid": f"{name}-sale-{i:04d}", "payload": {"total": i}}
                       for i in range(EVENTS_PER_TILL)]
        self.pushed = 0
        self.resent = 0

    def run(self):
        for start in range(0, EVENTS_PER_TILL, PER_PUSH):
            batch = {"events": self.events[start:start + PER_PUSH]}
            while True:
                answer = hub_request("POST", "/api/sync/push", self.token, self.device, batch)
                if answer and answer[0] == 200:
                    break
                self.resent += 1
                time.sleep(0.2)
            self.pushed = start + PER_PUSH
            time.sleep(0.05)


@unittest.skipUnless(in_namespace(), "runs inside run-in-netns only")
class CrashAndOutage(HubAndCloudCase):
    def restart_hub(self):
        """SIGKILL, then the program starts again over the same files and its start-up hook starts the hub."""
        self.hub.kill()
        self.hub.start()
        wait_until(lambda: hub_request("GET", "/api/lan/status", "", "") is not None, what="the hub back")

    def buffered(self, token, device):
        status = hub_request("GET", "/api/lan/status", token, device)
        return status[1]["buffer"] if status and status[0] == 200 else None

    def test_every_sale_reaches_the_cloud_once_in_order(self):
        tills = {name: Till(name, device, self.token(device)) for name, device in TILLS.items()}
        # Both tokens proven by a sync answered by the cloud.
        for till in tills.values():
            answer = hub_request("GET", "/api/sync/pull?since=0", till.token, till.device)
            self.assertEqual(answer and answer[0], 200)

        self.stand_in.call("POST", "/__double/outage", {"down": True})
        for till in tills.values():
            till.start()
        # Killed mid-push, with sales buffered and more arriving.
        wait_until(lambda: all(t.pushed >= 100 for t in tills.values()), timeout=120, what="100 sales each")
        self.assertGreater(self.buffered(tills["A"].token, tills["A"].device)["pending"], 0)
        self.restart_hub()
        wait_until(lambda: all(t.pushed >= 200 for t in tills.values()), timeout=120, what="200 sales each")

        # The cloud back, but holding the hub's next flush batch: killed while it waits.
        self.stand_in.call("DELETE", "/__double/requests")
        self.stand_in.call("POST", "/__double/faults", {"path": "/api/sync/push", "delayMs": 8000})
        self.stand_in.call("POST", "/__double/outage", {"down": False})
        hub_id = hub_request("GET", "/api/lan/status", tills["A"].token, tills["A"].device)[1]["deviceUid"]
        wait_until(lambda: any(r["path"] == "/api/sync/push" and r["headers"].get("x-device-id") == hub_id
                               and r["status"] is None  # not answered yet: held
                               for r in self.stand_in.call("GET", "/__double/requests")["requests"]),
                   timeout=60, what="a flush batch held at the cloud")
        self.restart_hub()

        for till in tills.values():
            till.join(300)
            self.assertFalse(till.is_alive(), "a till could not finish pushing")
        a = tills["A"]
        wait_until(lambda: (self.buffered(a.token, a.device) or {}).get("pending") == 0, timeout=90,
                   what="an empty buffer")
        self.assertEqual(self.buffered(a.token, a.device)["deadLettered"], 0)

        log = [r for r in self.log_of_the_cloud() if r["deviceUid"] in TILLS.values()]
        ids = [record["eventId"] for record in log]
        self.assertEqual(len(ids), len(set(ids)), "an event reached the cloud twice")
        for name, till in tills.items():
            self.assertEqual([r["eventId"] for r in log if r["deviceUid"] == till.device],
                             [e["eventId"] for e in till.events], f"till {name}'s sales")



if __name__ == "__main__":
    unittest.main(verbosity=2)
