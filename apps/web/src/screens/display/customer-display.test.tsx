// @vitest-environment happy-dom
// The customer display as the customer sees it, fed by a fake channel on a fake clock.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { loadBundle } from "../../i18n/bundles";
import { LanguageProvider } from "../../i18n/language-provider";
import { CustomerDisplay, type DisplaySource } from "./customer-display";

const SAR = (amount: number) => ({ amount, currency: "SAR" });
let deliver: (data: unknown) => void = () => {};
const source: DisplaySource = { listen: (fn) => ((deliver = fn), () => {}), now: () => Date.now() };

beforeEach(() => vi.useFakeTimers({ now: 1_000_000, shouldAdvanceTime: false }));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

it("draws the cart, payment and done, then idle; a customer picks English; a silent till turns it stale", async () => {
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: loadBundle, arabic: arabicWhole() });
  render(
    <LanguageProvider controller={languages}>
      <CustomerDisplay languages={languages} source={source} />
    </LanguageProvider>,
  );
  expect(screen.getByRole("heading").textContent).toBe("أهلاً وسهلاً");
  fireEvent.click(screen.getByRole("button", { name: "English" }));
  await act(async () => {
    await languages.ensure("en");
    await vi.advanceTimersByTimeAsync(10);
  });
  expect(screen.getByRole("heading").textContent).toBe("Welcome");

  const lines = [{ name: "Tea", qty: 2, amount: SAR(1000) }, { name: "Cake", qty: 1, amount: SAR(700) }];
  const send = (fields: Record<string, unknown>, seq: number) =>
    act(() => deliver({ lines, total: SAR(1700), currency: "SAR", locale: "en", seq, sentAt: Date.now(), ...fields }));
  send({ phase: "cart" }, 1);
  expect(screen.getByRole("heading").textContent).toBe("Your items");
  expect(screen.getAllByRole("listitem")).toHaveLength(2);
  send({ phase: "paying" }, 2);
  expect(screen.getByRole("heading").textContent).toBe("Amount due");
  send({ phase: "done", tendered: SAR(2000), change: SAR(300) }, 3);
  expect(screen.getByText("Paid")).toBeTruthy();
  expect(screen.getByText("Change")).toBeTruthy();
  for (let seq = 4; seq < 9; seq++) {
    await act(() => vi.advanceTimersByTimeAsync(3000));
    send({ phase: "done", tendered: SAR(2000), change: SAR(300) }, seq);
  }
  await act(() => vi.advanceTimersByTimeAsync(1000));
  expect(screen.getByRole("heading").textContent).toBe("Welcome");

  send({ phase: "cart" }, 20);
  await act(() => vi.advanceTimersByTimeAsync(11_000));
  expect(screen.getByRole("heading").textContent).toBe("This screen is not connected to the till");
  send({ phase: "cart", sentAt: 0 }, 1);
  expect(screen.getByRole("heading").textContent).toBe("Your items");
  send({ phase: "idle", lines: [{ name: "x", qty: 1, amount: SAR(1) }] }, 30);
  expect(screen.getByRole("heading").textContent).toBe("Your items");
});
