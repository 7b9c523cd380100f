// One publisher for a page, created on first use: the sales screen holds this object and hands it the
// sale's state on every change; nothing is opened before the first publish.
import { customerDisplayDraft, idleCustomerDisplayDraft, type DisplaySaleState } from "./draft";
import type { DisplayLocale } from "./message";
import { createCustomerDisplayPublisher, openBroadcastChannel, type CustomerDisplayPublisher, type PublisherOptions } from "./publisher";

export function createCustomerDisplayPage(options: Partial<PublisherOptions> = {}) {
  let publisher: CustomerDisplayPublisher | null = null;
  const current = () =>
    (publisher ??= createCustomerDisplayPublisher({ open: openBroadcastChannel, now: () => Date.now(), ...options }));
  return {
    publishCustomerDisplay(state: DisplaySaleState, draft: { locale?: DisplayLocale; receiptUrl?: string | null } = {}): void {
      current().publish(customerDisplayDraft(state, draft));
    },
    publishCustomerDisplayIdle(currency: string, language: string, locale?: DisplayLocale): void {
      current().publish(idleCustomerDisplayDraft(currency, language, locale));
    },
    closeCustomerDisplayPublisher(): void {
      publisher?.close();
      publisher = null;
    },
  };
}

export type CustomerDisplayPage = ReturnType<typeof createCustomerDisplayPage>;
