// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import ar from "../../../i18n/bundles/ar/lan-hub.json";
import arBranches from "../../../i18n/bundles/ar/roster-branches.json";
import en from "../../../i18n/bundles/en/lan-hub.json";
import enBranches from "../../../i18n/bundles/en/roster-branches.json";
import { mergeBundles } from "../../../i18n/bundles";
import { formatDate } from "../../../i18n/moment-format";
import type { HubSettingsView, HubStatus, PairedHub } from "../../../lan/answers";
import type { LanHubPort } from "../../../lan/lan-hub-port";
import { LanSection } from "./lan-section";

afterEach(cleanup);

async function i18nIn(lng: "ar" | "en") {
  const i18n = i18next.createInstance();
  await i18n.use(initReactI18next).init({ lng, fallbackLng: "ar", resources: { ar: { translation: mergeBundles([ar, arBranches]) }, en: { translation: mergeBundles([en, enBranches]) } }, interpolation: { escapeValue: false } });
  return i18n;
}

const PIN = "123456789012345678901234";
const OFF: HubSettingsView = {
  enabled: false,
  bind: null,
  listening: false,
  startError: null,
  interfaces: [{ name: "veth0", address: "192.0.2.20" }],
  hubName: "till-a",
  defaultPort: 7431,
  port: null,
  fingerprint: null,
  pinDigits: null,
  pairingOpen: false,
  paired: [],
};
const PAIRED_TILL = "01JTILL0000000000000C4D5E6";
const ON: HubSettingsView = { ...OFF, enabled: true, bind: "192.0.2.20", listening: true, port: 7431, fingerprint: "pin", pinDigits: PIN, paired: [{ deviceUid: PAIRED_TILL, pairedAt: 1_700_000_000 }] };
const HUB: PairedHub = { host: "192.0.2.20", port: 7431, fingerprint: "pin", pinDigits: PIN, hubName: "till-a", deviceUid: "TILLB", pairedAt: 1 };
const REFUSED = { kind: "refused" as const, code: "lan_pairing_refused", hubName: null, ar: "رفض الجهاز الرئيسي الربط.", en: "The hub refused to pair." };

function fakePort(overrides: Partial<LanHubPort> = {}): LanHubPort {
  return {
    settings: vi.fn(async () => OFF),
    configure: vi.fn(async (enabled: boolean) => ({ kind: "applied" as const, view: enabled ? ON : { ...ON, enabled: false, listening: false, port: null, pinDigits: null } })),
    openPairing: vi.fn(async () => ({ code: "12345678", expiresInSeconds: 300, fingerprint: "pin", pinDigits: PIN, hubName: "till-a" })),
    revokePairing: vi.fn(async () => 1),
    probe: vi.fn(async () => ({ kind: "probed" as const, fingerprint: "pin", pinDigits: PIN })),
    pair: vi.fn(async () => REFUSED),
    fetch: vi.fn(async () => ({ kind: "response" as const, status: 200, contentType: null, body: "{}", pairingForgotten: false })),
    paired: vi.fn(async () => []),
    unpair: vi.fn(async () => true),
    ...overrides,
  };
}

async function show(port: LanHubPort, options: { lng?: "ar" | "en"; readOnly?: boolean; status?: HubStatus | null | "unsupported" | Error } = {}) {
  const i18n = await i18nIn(options.lng ?? "en");
  const status = options.status ?? null;
  const readStatus = async () => {
    if (status instanceof Error) throw status;
    return status;
  };
  const loadPort = async () => port;
  render(
    <I18nextProvider i18n={i18n}>
      <LanSection loadPort={loadPort} readStatus={readStatus} deviceUid="TILLA" readOnlyReason={options.readOnly ? "Ask the shop owner." : null} />
    </I18nextProvider>,
  );
  return i18n;
}

const hubPanel = () => document.querySelector('[data-panel="lan-hub"]') as HTMLElement;
const tillPanel = () => document.querySelector('[data-panel="lan-till"]') as HTMLElement;
const button = (name: string) => document.querySelector(`button[name="${name}"]`) as HTMLButtonElement;

describe("Settings → About → the LAN panels", () => {
  it("turns the hub on at the chosen interface and shows the pin digits and a code in two groups of four", async () => {
    let view = OFF;
    const port = fakePort({
      settings: vi.fn(async () => view),
      configure: vi.fn(async () => ({ kind: "applied" as const, view: (view = ON) })),
    });
    await show(port);
    await waitFor(() => expect(hubPanel().textContent).toContain("Turned off"));
    fireEvent.change(hubPanel().querySelector("select")!, { target: { value: "192.0.2.20" } });
    fireEvent.click(button("lan-hub-on"));
    await waitFor(() => expect(hubPanel().textContent).toContain("Running and listening on 192.0.2.20:7431"));
    expect(port.configure).toHaveBeenCalledWith(true, "192.0.2.20");
    expect(hubPanel().querySelector('[data-field="hub-pin"]')!.textContent).toBe(PIN);
    expect(hubPanel().querySelector("select")!.disabled).toBe(true);

    fireEvent.click(button("lan-pairing-open"));
    await waitFor(() => expect(hubPanel().querySelector('[data-field="pairing-code"]')?.textContent).toBe("1234 5678"));
    expect(hubPanel().textContent).toContain("Valid for 5 minutes");
  });

  it("turns the hub off keeping its interface, and shows a refusal in the interface language", async () => {
    const port = fakePort({
      settings: vi.fn(async () => ON),
      configure: vi.fn(async () => ({ kind: "refused" as const, code: "lan_hub_bind_invalid", ar: "العنوان مرفوض", en: "refused" })),
    });
    await show(port, { lng: "ar" });
    await waitFor(() => expect(button("lan-hub-off")).toBeTruthy());
    fireEvent.click(button("lan-hub-off"));
    await waitFor(() => expect(hubPanel().textContent).toContain("العنوان مرفوض"));
    expect(port.configure).toHaveBeenCalledWith(false, "192.0.2.20");
  });

  it.each([
    [1, "Pairing revoked."],
    [0, "Nothing was revoked"],
  ])("revokes a listed till after confirming; an answer of %i shows %s", async (removed, shown) => {
    const port = fakePort({ settings: vi.fn(async () => ON), revokePairing: vi.fn(async () => removed) });
    await show(port);
    // The till is named by the end of its identifier, with the day it was paired, never the identifier itself.
    const row = () => hubPanel().querySelector(`tr[data-device="${PAIRED_TILL}"]`);
    await waitFor(() => expect([...row()!.querySelectorAll("td")].slice(0, 2).map((td) => td.textContent)).toEqual(["Device ending C4D5E6", formatDate(1_700_000_000_000, "en")]));
    expect(hubPanel().textContent).not.toContain(PAIRED_TILL);
    const revoke = () => [...row()!.querySelectorAll("button")].find((b) => b.textContent === "Revoke") as HTMLButtonElement;
    fireEvent.click(revoke());
    expect(port.revokePairing).not.toHaveBeenCalled();
    fireEvent.click(revoke());
    await waitFor(() => expect(hubPanel().textContent).toContain(shown));
    expect(port.revokePairing).toHaveBeenCalledWith(PAIRED_TILL);
  });

  it("says an address is invalid without probing", async () => {
    const port = fakePort();
    await show(port);
    await waitFor(() => expect(tillPanel()).not.toBeNull());
    const address = tillPanel().querySelector('input[name="lan-hub-address"]')!;
    fireEvent.change(address, { target: { value: "192.168.1.20:0" } });
    fireEvent.submit(address.closest("form")!);
    await waitFor(() => expect(tillPanel().textContent).toContain("Type a valid name or number only"));
    expect(port.probe).not.toHaveBeenCalled();
  });

  it("keeps the comparison after a wrong code, and pairs with the right one", async () => {
    const pair = vi.fn<LanHubPort["pair"]>(async () => REFUSED);
    const paired = vi.fn(async (): Promise<PairedHub[]> => []);
    const port = fakePort({ pair, paired });
    await show(port, { lng: "ar" });
    await waitFor(() => expect(tillPanel()).not.toBeNull());
    fireEvent.change(tillPanel().querySelector('input[name="lan-hub-address"]')!, { target: { value: " 192.0.2.20 " } });
    fireEvent.click(button("lan-probe"));
    await waitFor(() => expect(tillPanel().querySelector('[data-field="probed-pin"]')?.textContent).toBe(PIN));
    expect(port.probe).toHaveBeenCalledWith("192.0.2.20", 7431);
    expect(button("lan-pin-confirm").disabled).toBe(true);

    fireEvent.change(tillPanel().querySelector('input[name="lan-pairing-code"]')!, { target: { value: " 00000000 " } });
    fireEvent.click(button("lan-pin-confirm"));
    await waitFor(() => expect(tillPanel().textContent).toContain("رفض الجهاز الرئيسي الربط."));
    expect(pair).toHaveBeenCalledWith("192.0.2.20", 7431, "00000000", "TILLA", "pin");
    expect(tillPanel().querySelector('[data-field="probed-pin"]')).not.toBeNull();

    pair.mockResolvedValueOnce({ kind: "paired", hub: HUB });
    paired.mockResolvedValue([HUB]);
    fireEvent.click(button("lan-pin-confirm"));
    await waitFor(() => expect(tillPanel().textContent).toContain("تم الربط بالجهاز «till-a»"));
    expect((tillPanel().querySelector('input[name="lan-hub-address"]') as HTMLInputElement).value).toBe("");
    await waitFor(() => expect(tillPanel().querySelector('[data-hub="192.0.2.20:7431"]')).not.toBeNull());
  });

  it.each([
    [{ kind: "response", status: 200, contentType: null, body: "{}", pairingForgotten: false }, 'Secure connection to "till-a"'],
    [{ kind: "response", status: 403, contentType: null, body: "{}", pairingForgotten: false }, "unexpected status: 403"],
    [{ ...REFUSED, code: "lan_pin_mismatch", en: "another key" }, "another key"],
  ])("checks a paired hub: %j shows %s", async (answer, shown) => {
    const port = fakePort({ paired: vi.fn(async () => [HUB]), fetch: vi.fn(async () => answer as never) });
    await show(port);
    await waitFor(() => expect(button("lan-check")).toBeTruthy());
    fireEvent.click(button("lan-check"));
    await waitFor(() => expect(tillPanel().textContent).toContain(shown));
    expect(port.fetch).toHaveBeenCalledWith("192.0.2.20", 7431, { method: "GET", path: "/api/lan/status", headers: [] });
  });

  it("disables every changing button for a read-only user, with the reason", async () => {
    const port = fakePort({ settings: vi.fn(async () => ON), paired: vi.fn(async () => [HUB]) });
    await show(port, { readOnly: true });
    await waitFor(() => expect(button("lan-hub-off")).toBeTruthy());
    await waitFor(() => expect(button("lan-check")).toBeTruthy());
    for (const name of ["lan-hub-off", "lan-pairing-open", "lan-probe"]) expect(button(name).disabled).toBe(true);
    const changing = [...document.querySelectorAll("tbody button")].filter((b) => b.textContent === "Revoke" || b.textContent === "Forget");
    expect(changing.map((b) => (b as HTMLButtonElement).disabled)).toEqual([true, true]);
    expect(button("lan-check").disabled).toBe(false);
    expect(document.body.textContent).toContain("Ask the shop owner.");
  });

  it("says the panels need the desktop outside it", async () => {
    const i18n = await i18nIn("en");
    render(
      <I18nextProvider i18n={i18n}>
        <LanSection loadPort={async () => null} readStatus={async () => "unsupported"} deviceUid="TILLA" readOnlyReason={null} />
      </I18nextProvider>,
    );
    await waitFor(() => expect(document.body.textContent).toContain("Available in the desktop app only."));
    expect(document.body.textContent).toContain("this browser does not host a fallback network");
  });

  const status = (deadLettered: number, cloudReachable: boolean): HubStatus => ({
    port: 7431,
    cloudReachable,
    deviceUid: "HUB",
    buffer: { pending: 1234, deadLettered },
    bind: "192.0.2.20",
  });
  it.each([
    [null, ["not running on this device"]],
    [new Error("bridge"), ["Could not check the fallback network's status"]],
    [status(0, true), ["Running", "Connected to the cloud", "1,234", "No stuck sales"]],
    [status(2, false), ["Not connected to the cloud right now", "2 sale(s) are saved on this device"]],
  ])("the hub status card for %j shows %j", async (answer, shown) => {
    await show(fakePort(), { status: answer });
    const card = () => document.querySelector('[data-card="lan-status"]')!.textContent!;
    await waitFor(() => expect(card()).toContain(shown[0]));
    for (const text of shown) expect(card()).toContain(text);
  });
});
