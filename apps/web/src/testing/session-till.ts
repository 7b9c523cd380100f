// A till running the whole sync session as the program starts it, on its own harness process and shop database
// and a fake clock: for tests where several tills meet through the cloud stand-in.
import type { Harness } from "@wendrilo/cloud-double/testing";
import { prepareReplica } from "../local-db/prepare";
import type { StatementDriver } from "../local-db/statement-driver";
import { startSyncSession, type SyncSession } from "../sync/engine/sync-session";
import { FakeClock } from "./fake-clock";
import { ReplicaDoors } from "./replica-doors";

export interface SessionTill {
  deviceUid: string;
  db: StatementDriver;
  session: SyncSession;
  clock: FakeClock;
  close(): Promise<void>;
}

export async function openSessionTill(h: Harness, deviceUid: string, options: { realtime: boolean }): Promise<SessionTill> {
  const tenantId = h.demo.tenantUid;
  const doors = new ReplicaDoors();
  const db = await doors.open(`wendrilo-${tenantId}.sqlite3`);
  await prepareReplica(db, { tenantId, deviceId: deviceUid });
  const clock = new FakeClock();
  const token = await h.tokenFor(deviceUid);
  const session = startSyncSession({
    driver: db, tenantId, deviceUid, baseUrl: h.cloud.origin,
    fetch: (input, init) => fetch(input, init), getAccessToken: () => token,
    refresh: () => Promise.reject(new Error("no refresh in this test")), attestationTokens: () => [],
    onDeviceRevoked: () => {}, realtime: options.realtime, now: clock.read, scheduler: clock.scheduler, random: () => 0,
    isOnline: () => true, log: () => {},
  });
  return {
    deviceUid, db, session, clock,
    async close() {
      session.stop();
      await doors.close();
    },
  };
}
