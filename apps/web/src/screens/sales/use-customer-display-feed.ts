// Binds the selling screen to the customer display's feed for as long as the screen is open.
import { useEffect, useState } from "react";
import type { DisplaySaleState } from "../../customer-display/draft";
import { readDisplaySwitch } from "../../customer-display/device-switch";
import { createSaleDisplayFeed, type SaleDisplayFeed } from "../../customer-display/sale-feed";
import type { StatementDriver } from "../../local-db/statement-driver";
import { useHostRuntime } from "../../platform/runtime-context";

const loadPage = () => import("../../customer-display/page-publisher").then((module) => module.createCustomerDisplayPage());

export function useCustomerDisplayFeed(db: StatementDriver, state: DisplaySaleState | null): void {
  const { runtime } = useHostRuntime();
  const kind = runtime?.kind ?? null;
  const [feed, setFeed] = useState<SaleDisplayFeed | null>(null);
  useEffect(() => {
    if (kind === null) return;
    const made = createSaleDisplayFeed({ native: kind !== "web", readSwitch: () => readDisplaySwitch(db), loadPage });
    setFeed(made);
    return () => made.close();
  }, [db, kind]);
  useEffect(() => {
    if (feed && state) feed.show(state);
  }, [feed, state]);
}
