import { describe, expect, it, vi } from "vitest";
import type { DisplaySaleState } from "./draft";
import type { CustomerDisplayPage } from "./page-publisher";
import { createSaleDisplayFeed } from "./sale-feed";

const cart = (total: number): DisplaySaleState => ({
  lines: [{ productName: "ماء", qty: 1, net: total }],
  grandTotal: total,
  dialog: null,
  lastSale: null,
  currency: "SAR",
  country: "SA",
  language: "ar",
});

function fakePage() {
  const calls: string[] = [];
  const page: CustomerDisplayPage = {
    publishCustomerDisplay: (state) => void calls.push(`cart ${state.grandTotal}`),
    publishCustomerDisplayIdle: (currency, language) => void calls.push(`idle ${currency} ${language}`),
    closeCustomerDisplayPublisher: () => void calls.push("close"),
  };
  return { page, calls };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("the sales screen's feed to the customer display", () => {
  it("publishes the latest sale once the switch is read on, and idle when the screen closes", async () => {
    const { page, calls } = fakePage();
    const feed = createSaleDisplayFeed({ native: false, readSwitch: async () => true, loadPage: async () => page });
    feed.show(cart(100));
    feed.show(cart(250));
    await settle();
    feed.show(cart(300));
    feed.close();
    feed.show(cart(400));
    expect(calls).toEqual(["cart 250", "cart 300", "idle SAR ar", "close"]);
  });

  it.each([
    ["on a native host", true, async () => true],
    ["with the switch off", false, async () => false],
    ["when the switch cannot be read", false, async () => Promise.reject(new Error("locked"))],
  ])("loads and publishes nothing %s", async (_, native, readSwitch) => {
    const loadPage = vi.fn(async () => fakePage().page);
    const read = vi.fn(readSwitch);
    const feed = createSaleDisplayFeed({ native, readSwitch: read, loadPage });
    feed.show(cart(100));
    await settle();
    feed.close();
    expect(loadPage).not.toHaveBeenCalled();
    if (native) expect(read).not.toHaveBeenCalled();
  });

  it("never publishes for a screen closed before the switch was read", async () => {
    const { page, calls } = fakePage();
    const feed = createSaleDisplayFeed({ native: false, readSwitch: async () => true, loadPage: async () => page });
    feed.show(cart(100));
    feed.close();
    await settle();
    expect(calls).toEqual([]);
  });
});
