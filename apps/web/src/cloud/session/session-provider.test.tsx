// @vitest-environment happy-dom
import { render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { SHOP_FACTS_KEY } from "../shop-facts";
import { MemoryStorage, cloudDoubleForFile } from "../testing";
import { SessionProvider, useSession } from "./session-provider";
import { STAFF_KEY, TOKENS_KEY } from "./stored";

function Status() {
  const { state } = useSession();
  return <p>{`${state.status}:${state.staff?.name ?? "-"}`}</p>;
}

describe("the session provider", () => {
  const h = cloudDoubleForFile();

  it("refuses to serve outside its provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Status />)).toThrow("useSession must be used inside <SessionProvider>");
    vi.restoreAllMocks();
  });

  const nothingOwed = {
    purgeRevokedDevice: async () => ({ replicaErasure: "no_shop" }),
    recordOwedErase: () => undefined,
    settleOwedErasures: async () => undefined,
  };

  it("restores the stored session, drops another shop's staff member and caches the shop's facts", async () => {
    const local = new MemoryStorage();
    const session = new MemoryStorage();
    const token = await h().tokenFor("01J00000000000000000000AAA");
    local.setItem(TOKENS_KEY, JSON.stringify({ accessToken: token, refreshToken: "r", expiresIn: 900 }));
    session.setItem(STAFF_KEY, JSON.stringify({ uid: "S", name: "ليلى", role: "cashier", sessionUid: "x", tenantUid: "another-shop" }));

    render(
      <SessionProvider storage={{ local, session }} purge={nothingOwed}>
        <Status />
      </SessionProvider>,
    );
    expect(await screen.findByText("ready:-")).toBeTruthy();
    expect(session.getItem(STAFF_KEY)).toBeNull();
    await waitFor(() =>
      expect(JSON.parse(local.getItem(SHOP_FACTS_KEY) ?? "{}")).toEqual({
        [h().demo.tenantUid]: { country: "SA", name: "بقالة النخيل", businessType: "retail" },
      }),
    );
  });
});
