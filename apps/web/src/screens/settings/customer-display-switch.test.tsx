// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it } from "vitest";
import en from "../../i18n/bundles/en/display-settings.json";
import { CustomerDisplaySwitch, type CustomerDisplayModel } from "./customer-display-switch";

const i18n = i18next.createInstance();
await i18n.use(initReactI18next).init({ lng: "en", resources: { en: { translation: en } }, interpolation: { escapeValue: false } });

afterEach(cleanup);

function model(native: boolean, opened: Window | null, stored = false) {
  const writes: boolean[] = [];
  const opens: number[] = [];
  const value: CustomerDisplayModel = {
    native,
    read: async () => stored,
    write: async (on) => void writes.push(on),
    openWindow: () => {
      opens.push(1);
      return opened;
    },
  };
  render(
    <I18nextProvider i18n={i18n}>
      <CustomerDisplaySwitch model={value} />
    </I18nextProvider>,
  );
  return { writes, opens };
}

const toggle = () => screen.getByRole("switch", { name: "Customer display" }) as HTMLInputElement;
const openButton = () => screen.getByRole("button", { name: "Open the customer display" }) as HTMLButtonElement;

describe("the customer display in the cashier screen's settings", () => {
  it("is disabled on a native host, with the note", () => {
    const { opens } = model(true, {} as Window, true);
    expect(toggle().disabled).toBe(true);
    expect(toggle().checked).toBe(false);
    expect(openButton().disabled).toBe(true);
    expect(screen.getByText(en.settings.display.nativeNote)).toBeTruthy();
    fireEvent.click(openButton());
    expect(opens).toEqual([]);
  });

  it("turns the switch on once the window opened, and says so when the browser blocked it", async () => {
    const blocked = model(false, null);
    fireEvent.click(openButton());
    await screen.findByText(en.settings.display.blocked);
    expect(blocked.writes).toEqual([]);
    expect(toggle().checked).toBe(false);
    cleanup();

    const opened = model(false, {} as Window);
    fireEvent.click(openButton());
    await waitFor(() => expect(opened.writes).toEqual([true]));
    expect(toggle().checked).toBe(true);
    fireEvent.click(toggle());
    await waitFor(() => expect(opened.writes).toEqual([true, false]));
  });

  it("shows this device's stored switch", async () => {
    model(false, null, true);
    await waitFor(() => expect(toggle().checked).toBe(true));
  });
});
