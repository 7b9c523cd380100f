// @vitest-environment happy-dom
import { act, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { OnlineOrderLinks } from "../../sales/posting/online-order-links";
import { initialStatus } from "../../sync/engine/status";
import { DETACHED, SyncViewContext } from "../../sync/ui/sync-context";
import { createOrderLinksRetry, OrderLinksRetry } from "./order-links-retry";

function fakeLinks() {
  let finish: () => void = () => undefined;
  const retryAll = vi.fn(
    () =>
      new Promise<Record<"linked" | "refused" | "kept", number>>((resolve) => {
        finish = () => resolve({ linked: 0, refused: 0, kept: 0 });
      }),
  );
  const links: OnlineOrderLinks = { link: vi.fn(), retryAll };
  return { links, retryAll, finish: () => finish() };
}

describe("trying pending online-order links again", () => {
  it("runs one retry at a time, and a new one once it ended", async () => {
    const { links, retryAll, finish } = fakeLinks();
    const retry = createOrderLinksRetry(links);
    const first = retry();
    void retry();
    expect(retryAll).toHaveBeenCalledTimes(1);
    finish();
    await first;
    void retry();
    expect(retryAll).toHaveBeenCalledTimes(2);
  });

  it("a failed retry is logged and the next cycle tries again", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const retryAll = vi.fn().mockRejectedValueOnce(new Error("meta unreadable")).mockResolvedValue({ linked: 1, refused: 0, kept: 0 });
    const retry = createOrderLinksRetry({ link: vi.fn(), retryAll });
    await retry();
    await retry();
    expect(retryAll).toHaveBeenCalledTimes(2);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });

  it("follows the good sync cycles: none before the first, one per cycle after", async () => {
    const { links, retryAll, finish } = fakeLinks();
    const view = (lastSyncedAt: number | null) => ({ ...DETACHED, status: { ...initialStatus(true), lastSyncedAt } });
    const tree = (lastSyncedAt: number | null) => (
      <SyncViewContext.Provider value={view(lastSyncedAt)}>
        <OrderLinksRetry links={links} />
      </SyncViewContext.Provider>
    );
    const screen = render(tree(null));
    expect(retryAll).not.toHaveBeenCalled();
    screen.rerender(tree(1000));
    expect(retryAll).toHaveBeenCalledTimes(1);
    await act(async () => finish());
    screen.rerender(tree(1000));
    expect(retryAll).toHaveBeenCalledTimes(1);
    screen.rerender(tree(2000));
    expect(retryAll).toHaveBeenCalledTimes(2);
  });
});
