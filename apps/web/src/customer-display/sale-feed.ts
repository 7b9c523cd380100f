// The sales screen's feed to the customer display. Native hosts publish nothing and load nothing; in a
// browser the switch is read once, and only when it is on is the publisher loaded. Every change of the
// sale is then published, and the idle screen once the sales screen closes.
import { logWarning } from "../common/log";
import type { DisplaySaleState } from "./draft";
import type { CustomerDisplayPage } from "./page-publisher";

export interface SaleFeedScope {
  /** The desktop program or another native shell: the display is for browsers only. */
  readonly native: boolean;
  readonly readSwitch: () => Promise<boolean>;
  readonly loadPage: () => Promise<CustomerDisplayPage>;
}

export interface SaleDisplayFeed {
  show(state: DisplaySaleState): void;
  close(): void;
}

export function createSaleDisplayFeed(scope: SaleFeedScope): SaleDisplayFeed {
  let state: DisplaySaleState | null = null;
  let page: CustomerDisplayPage | null = null;
  let closed = false;

  if (!scope.native) {
    scope
      .readSwitch()
      .then((on) => (on && !closed ? scope.loadPage() : null))
      .then(
        (loaded) => {
          if (closed || loaded === null) return;
          page = loaded;
          if (state) page.publishCustomerDisplay(state);
        },
        (error: unknown) => logWarning("the customer display's publisher could not be loaded", error),
      );
  }

  return {
    show(next) {
      state = next;
      page?.publishCustomerDisplay(next);
    },
    close() {
      if (closed) return;
      closed = true;
      if (page && state) page.publishCustomerDisplayIdle(state.currency, state.language);
      page?.closeCustomerDisplayPublisher();
      page = null;
    },
  };
}
