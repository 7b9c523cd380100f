import { describe, expect, it, vi } from "vitest";
import { customerDisplayDraft, type DisplaySaleState } from "./draft";
import { displayView, EMPTY_MEMORY, takeMessage, type DisplayMemory } from "./display-state";
import { readCustomerDisplayMessage, type CustomerDisplayMessage } from "./message";
import { createCustomerDisplayPublisher, type DisplayChannel } from "./publisher";

const SAR = (amount: number) => ({ amount, currency: "SAR" });
const line = { name: "شاي", qty: 1, amount: SAR(500) };
const base = { lines: [line], total: SAR(500), currency: "SAR", locale: "ar" as const, seq: 1, sentAt: 1 };
const of = (fields: Record<string, unknown>) => ({ ...base, ...fields });
const QR = "AQVTaG9w";

describe("messages against the rules", () => {
  it.each([
    ["a cart message with tendered", of({ phase: "cart", tendered: SAR(500), change: SAR(0) })],
    ["a done message without tendered", of({ phase: "done" })],
    ["a paying message with a QR", of({ phase: "paying", zatcaQr: QR })],
    ["an idle message with a line", of({ phase: "idle" })],
    ["a money field in another currency", of({ phase: "cart", total: { amount: 500, currency: "EGP" } })],
    ["1001 lines", of({ phase: "cart", lines: Array.from({ length: 1001 }, () => line) })],
    ["a name of 201 characters", of({ phase: "cart", lines: [{ ...line, name: "a".repeat(201) }] })],
    ["a QR text of 1025 characters", of({ phase: "done", tendered: SAR(500), change: SAR(0), zatcaQr: "A".repeat(1025) })],
    ["a receipt URL with http://", of({ phase: "done", tendered: SAR(500), change: SAR(0), receiptUrl: "http://r.example/1" })],
    ["tendered without change", of({ phase: "paying", tendered: SAR(500) })],
    ["money with another key", of({ phase: "cart", total: { ...SAR(500), note: 1 } })],
    ["a negative seq", of({ phase: "cart", seq: -1 })],
    ["not an object", "cart"],
  ])("ignores %s", (_, value) => {
    expect(readCustomerDisplayMessage(value).message).toBeNull();
  });

  it.each([
    of({ phase: "idle", lines: [], total: SAR(0) }),
    of({ phase: "cart" }),
    of({ phase: "paying" }),
    of({ phase: "done", tendered: SAR(1000), change: SAR(500), zatcaQr: QR, receiptUrl: "https://r.example/1" }),
  ])("draws a well-formed $phase message", (value) => {
    expect(readCustomerDisplayMessage(value).message).toEqual(value);
  });

  it("names the rule broken", () => {
    expect(readCustomerDisplayMessage(of({ phase: "idle" })).refusal).toBe("an idle display has no lines");
  });
});

describe("the draft from the sales screen", () => {
  const sale: DisplaySaleState = {
    lines: [],
    grandTotal: 0,
    dialog: "success",
    lastSale: { lines: [{ productName: "برجر", modifiersText: "جبن", qty: 1, net: 2300 }], total: 2300, tenders: [2000, 500], change: 200, zatcaQr: "A".repeat(1025) },
    currency: "SAR",
    country: "SA",
    language: "ar",
  };

  it("leaves out a QR too long, and the done message passes the rules", () => {
    const draft = customerDisplayDraft(sale);
    expect(draft).toEqual({
      phase: "done",
      lines: [{ name: "برجر (جبن)", qty: 1, amount: SAR(2300) }],
      total: SAR(2300),
      tendered: SAR(2500),
      change: SAR(200),
      currency: "SAR",
      locale: "ar",
    });
    expect(readCustomerDisplayMessage({ ...draft, seq: 0, sentAt: 0 }).message).not.toBeNull();
  });

  it("is paying while the payment dialog is open, idle with nothing in the cart", () => {
    const cart = { ...sale, dialog: "payment" as const, lastSale: null, lines: [{ productName: "Tea", qty: 2, net: 1000 }], grandTotal: 1000, language: "en" };
    expect(customerDisplayDraft(cart)).toMatchObject({ phase: "paying", total: SAR(1000), locale: "en" });
    expect(customerDisplayDraft({ ...cart, lines: [] })).toMatchObject({ phase: "idle", lines: [], total: SAR(0) });
  });
});

describe("the publisher, on a fake clock", () => {
  it("sends a change once, heartbeats with a rising seq, and nothing after close", () => {
    vi.useFakeTimers({ now: 50_000 });
    try {
      const sent: CustomerDisplayMessage[] = [];
      const channel: DisplayChannel = { postMessage: (m) => sent.push(m as CustomerDisplayMessage), close: vi.fn() };
      const publisher = createCustomerDisplayPublisher({ open: () => channel, now: () => Date.now() });
      const content = customerDisplayDraft({ lines: [{ productName: "Tea", qty: 1, net: 500 }], grandTotal: 500, dialog: null, lastSale: null, currency: "SAR", country: null, language: "ar" });
      publisher.publish(content);
      publisher.publish({ ...content });
      expect(sent.map((m) => m.seq)).toEqual([50_000]);
      vi.advanceTimersByTime(9000);
      expect(sent.map((m) => [m.seq, m.sentAt])).toEqual([[50_000, 50_000], [50_001, 53_000], [50_002, 56_000], [50_003, 59_000]]);
      publisher.close();
      publisher.publish(content);
      vi.advanceTimersByTime(9000);
      expect(sent).toHaveLength(4);
      expect(channel.close).toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("turns itself off for good when the channel cannot open", () => {
    const open = vi.fn(() => {
      throw new Error("no channel");
    });
    const publisher = createCustomerDisplayPublisher({ open, now: () => 0 });
    publisher.publish({ phase: "idle", lines: [], total: SAR(0), currency: "SAR", locale: "ar" });
    publisher.publish({ phase: "idle", lines: [], total: SAR(1), currency: "SAR", locale: "ar" });
    expect(open).toHaveBeenCalledTimes(1);
  });
});

describe("the display, on a fake clock", () => {
  const message = (seq: number, phase: "cart" | "done", locale: "ar" | "en" = "ar"): CustomerDisplayMessage =>
    phase === "done"
      ? { ...base, phase, tendered: SAR(500), change: SAR(0), seq, locale }
      : { ...base, phase, seq, locale };
  const run = (steps: [at: number, m: CustomerDisplayMessage][]): DisplayMemory =>
    steps.reduce((memory, [at, m]) => takeMessage(memory, m, at), EMPTY_MEMORY);

  it("ignores a lower seq while fresh and takes it once stale", () => {
    const fresh = run([[0, message(10, "cart")], [1000, message(3, "done")]]);
    expect(displayView(fresh, 1000).kind).toBe("cart");
    const restarted = run([[0, message(10, "cart")], [10_001, message(3, "done")]]);
    expect(displayView(restarted, 10_001).kind).toBe("done");
  });

  it("goes idle after done is re-sent for 15000 ms", () => {
    const steps: [number, CustomerDisplayMessage][] = Array.from({ length: 6 }, (_, i) => [i * 3000, message(i + 1, "done")]);
    const memory = run(steps);
    expect(displayView(memory, 14_999).kind).toBe("done");
    expect(displayView(memory, 15_000).kind).toBe("idle");
  });

  it("shows the stale view 10001 ms after a single done, in the last locale; a new cart shows at once", () => {
    const memory = run([[0, message(1, "done", "en")]]);
    expect(displayView(memory, 10_000).kind).toBe("done");
    expect(displayView(memory, 10_001)).toEqual({ kind: "stale", locale: "en" });
    expect(displayView(takeMessage(memory, message(2, "cart"), 500), 500).kind).toBe("cart");
    expect(displayView(EMPTY_MEMORY, 99_999)).toEqual({ kind: "idle", locale: "ar" });
  });
});
