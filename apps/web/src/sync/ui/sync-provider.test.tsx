// @vitest-environment happy-dom
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { SessionProvider, useSession } from "../../cloud/session/session-provider";
import { TOKENS_KEY } from "../../cloud/session/stored";
import { MemoryStorage, cloudDoubleForFile } from "../../cloud/testing";
import type { SqliteDriver } from "../../local-db/driver";
import type { ReplicaHandle } from "../../local-db/shop-replicas";
import { SyncEngine } from "../engine/engine";
import type { SyncSession, SyncSessionOptions } from "../engine/sync-session";
import { useSyncActions, useSyncStatus } from "./sync-context";
import { SyncProvider } from "./sync-provider";

afterEach(cleanup);

const nothingOwed = {
  purgeRevokedDevice: async () => ({ replicaErasure: "no_shop" }),
  recordOwedErase: () => undefined,
  settleOwedErasures: async () => undefined,
};

const handle = (mode: "native" | "memory" = "native") => ({ driver: {} as SqliteDriver, storage: { mode, attempts: [] } }) as unknown as ReplicaHandle;

// Sessions that record how they were started and whether they were stopped; their engines never reach a database.
function sessions() {
  const started: { options: SyncSessionOptions; stopped: boolean; session: SyncSession }[] = [];
  const start = (options: SyncSessionOptions): SyncSession => {
    const engine = new SyncEngine({ store: {} as never, transport: {} as never, isOnline: () => true });
    vi.spyOn(engine, "sync").mockResolvedValue({ ok: true, pushed: 0, pulled: 0, bootstrapped: false, error: null });
    const entry = { options, stopped: false, session: null as unknown as SyncSession };
    entry.session = {
      engine,
      realtimeConnected: () => false,
      onRealtimeChange: () => () => {},
      reportReplicaFailure: vi.fn(),
      stop: () => {
        entry.stopped = true;
      },
    };
    started.push(entry);
    return entry.session;
  };
  return { started, start };
}

function Probe() {
  const { attached, durable } = useSyncStatus();
  const { signOutCloud } = useSession();
  const { syncNow } = useSyncActions();
  return (
    <>
      <p>{`attached:${attached} durable:${durable}`}</p>
      <button onClick={() => void signOutCloud()}>out</button>
      <button onClick={syncNow}>now</button>
    </>
  );
}

describe("the sync provider", () => {
  const h = cloudDoubleForFile();

  async function mount(start: (o: SyncSessionOptions) => SyncSession) {
    const local = new MemoryStorage();
    const token = await h().tokenFor("01J00000000000000000000AAA");
    local.setItem(TOKENS_KEY, JSON.stringify({ accessToken: token, refreshToken: "r", expiresIn: 900 }));
    let switchShop: (shop: { tenantId: string; handle: ReplicaHandle } | null) => void = () => {};
    const nothingOwed = {
      purgeRevokedDevice: async () => ({ replicaErasure: "no_shop" as const }),
      recordOwedErase: () => undefined,
      settleOwedErasures: async () => undefined,
    };
    function Shell() {
      const [shop, setShop] = useState<{ tenantId: string; handle: ReplicaHandle } | null>({ tenantId: h().demo.tenantUid, handle: handle() });
      switchShop = setShop;
      return (
        <SyncProvider shop={shop} start={start} realtime={false}>
          <Probe />
        </SyncProvider>
      );
    }
    render(
      <SessionProvider storage={{ local, session: new MemoryStorage() }} purge={nothingOwed}>
        <Shell />
      </SessionProvider>,
    );
    return { switchShop: (shop: Parameters<typeof switchShop>[0]) => act(() => switchShop(shop)) };
  }

  it("runs one session for the signed-in shop's open database and stops it on sign-out", async () => {
    const { started, start } = sessions();
    await mount(start);
    expect(await screen.findByText("attached:true durable:true")).toBeTruthy();
    expect(started).toHaveLength(1);
    expect(started[0]!.options).toMatchObject({ tenantId: h().demo.tenantUid, deviceUid: "01J00000000000000000000AAA", realtime: false });
    act(() => screen.getByText("now").click());
    expect(started[0]!.session.engine.sync).toHaveBeenCalledWith("manual");
    act(() => screen.getByText("out").click());
    await waitFor(() => expect(started[0]!.stopped).toBe(true));
    expect(await screen.findByText("attached:false durable:true")).toBeTruthy();
    expect(started).toHaveLength(1);
  });

  it("stops the session when the database closes or belongs to another shop, and starts one for the next", async () => {
    const { started, start } = sessions();
    const { switchShop } = await mount(start);
    await screen.findByText("attached:true durable:true");
    switchShop({ tenantId: "another-shop", handle: handle() });
    expect(started[0]!.stopped).toBe(true);
    expect(await screen.findByText("attached:false durable:true")).toBeTruthy();
    switchShop({ tenantId: h().demo.tenantUid, handle: handle("memory") });
    expect(await screen.findByText("attached:true durable:false")).toBeTruthy();
    switchShop(null);
    expect(started.map((s) => s.stopped)).toEqual([true, true]);
  });
});
