"""Sales buffered at the hub while the cloud was out reach it once it is back, though
the cloud then answers the hub's flush batches with a gateway's page, {}, an empty 202,
a 500 and reset connections (one before and one after it stored the batch): every
buffered sale ends in the cloud's log exactly once, in order, and none is
dead-lettered."""

import time
import unittest

from hub_lan import HubAndCloudCase, hub_request, in_namespace

TILL = "01F" + "F" * 23
EVENTS = 60
PER_PUSH = 10

# In the order the cloud plays them, one flush batch each.
FAULTS = [
    {"status": 200, "text": "<html><body>Down for maintenance</body></html>"},
    {"status": 200, "body": {}},
    {"status": 202},
    {"status": 200, "body": {"ok": True}},
    {"status": 500, "body": {"message": "internal_error"}},
    {"reset": True},
    {"reset": True, "dropAfter": True},
]
NOT_PUSH_ANSWERS = 4  # the page, {}, the empty 202 and {"ok":true}: one line each


@unittest.skipUnless(in_namespace(), "runs inside run-in-netns only")
class FaultsDuringAFlush(HubAndCloudCase):
    def setUp(self):
        super().setUp()
        self.till_token = self.token(TILL)

    def buffer(self):
        status = hub_request("GET", "/api/lan/status", self.till_token, TILL)
        return status[1]["buffer"] if status and status[0] == 200 else None

    def test_every_buffered_sale_reaches_the_cloud_once(self):
        # The till's token proven by a sync the cloud answered, then the cloud goes away.
        self.assertEqual((hub_request("GET", "/api/sync/pull?since=0", self.till_token, TILL) or [None])[0], 200)
        self.stand_in.call("POST", "/__double/outage", {"down": True})
        events = [{"eventId": f"F-{i:04d}", "tableName": "sales", "action": "insert", "rowUid": f"sale-{i:04d}",
                   "payload": {"total": i}} for i in range(EVENTS)]
        for start in range(0, EVENTS, PER_PUSH):
            answer = hub_request("POST", "/api/sync/push", self.till_token, TILL, {"events": events[start:start + PER_PUSH]})
            self.assertEqual(answer and (answer[0], answer[1].get("relay")), (200, "lan"))
        self.assertEqual(self.buffer()["pending"], EVENTS)

        # Back, but misbehaving for the flush's next batches.
        self.stand_in.call("DELETE", "/__double/requests")
        for fault in FAULTS:
            self.stand_in.call("POST", "/__double/faults", {"path": "/api/sync/push", **fault})
        self.stand_in.call("POST", "/__double/outage", {"down": False})
        # Each pull through the hub runs the tenant's flush first; the hub's own
        # flush task runs too. Bounded: every fault is used up within a few runs.
        for _ in range(120):
            hub_request("GET", "/api/sync/pull?since=0", self.till_token, TILL)
            if (self.buffer() or {}).get("pending") == 0:
                break
            time.sleep(0.5)
        buffer = self.buffer()
        self.assertEqual((buffer["pending"], buffer["deadLettered"]), (0, 0), self.hub.log[-10:])

        log = [r["eventId"] for r in self.log_of_the_cloud() if r["deviceUid"] == TILL]
        self.assertEqual(log, [e["eventId"] for e in events])

        pushes = [r for r in self.stand_in.call("GET", "/__double/requests")["requests"]
                  if r["path"] == "/api/sync/push" and r["headers"].get("x-wendrilo-relay") == "hub"]
        self.assertGreater(len(pushes), len(FAULTS), "every fault met a flush batch")
        kept = [line for line in self.hub.log if "without a push answer" in line]
        self.assertEqual(len(kept), NOT_PUSH_ANSWERS, self.hub.log[-10:])
        self.assertTrue(all(line.startswith("[wendrilo] LAN hub flush got ") for line in kept), kept)



if __name__ == "__main__":
    unittest.main(verbosity=2)
