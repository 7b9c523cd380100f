// Links of online orders to their invoices that the cloud did not take yet are
// tried again after each good sync cycle: the cloud has just been reached.
import { useEffect, useMemo } from "react";
import { logWarning } from "../../common/log";
import type { OnlineOrderLinks } from "../../sales/posting/online-order-links";
import { useSyncStatus } from "../../sync/ui/sync-context";

/** One retry of all pending links at a time; a cycle that ends while one runs adds nothing. */
export function createOrderLinksRetry(links: OnlineOrderLinks): () => Promise<void> {
  let running: Promise<void> | null = null;
  return () => {
    running ??= links
      .retryAll()
      .then(
        () => undefined,
        (error: unknown) => logWarning("the pending online-order links could not be tried again", error),
      )
      .finally(() => {
        running = null;
      });
    return running;
  };
}

/** Tries the pending links again whenever the shop's sync finishes a good cycle. */
export function useOrderLinksRetry(links: OnlineOrderLinks): void {
  const { status } = useSyncStatus();
  const retry = useMemo(() => createOrderLinksRetry(links), [links]);
  const lastSyncedAt = status.lastSyncedAt;
  useEffect(() => {
    if (lastSyncedAt !== null) void retry();
  }, [retry, lastSyncedAt]);
}

export function OrderLinksRetry({ links }: { links: OnlineOrderLinks }): null {
  useOrderLinksRetry(links);
  return null;
}
