// @vitest-environment happy-dom
import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { cleanup, render, screen } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { cloudFailureText } from "../../app/cloud-failure-text";
import { createApiClient } from "../../cloud/client";
import { ApiHttpError } from "../../cloud/errors";
import ar from "../../i18n/bundles/ar/offline-sign-in.json";
import en from "../../i18n/bundles/en/offline-sign-in.json";
import { createStaffSignInController, serverPad, type PinSubmitResult } from "./sign-in-controller";
import { lockOnClock } from "./testing";
import { PinPad } from "./ui/pin-pad";

const i18n = i18next.createInstance();
await i18n.use(initReactI18next).init({
  lng: "en",
  resources: { ar: { translation: ar }, en: { translation: en } },
  interpolation: { escapeValue: false },
});

const MINUTE = 60_000;

describe("the till meets the server's PIN lockout", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());
  afterEach(cleanup);

  async function lockScreen() {
    const accessToken = await h.tokenFor("01J00000000000000000000AAA");
    const client = createApiClient({ baseUrl: h.cloud.origin, getTokens: () => ({ accessToken, refreshToken: "r", expiresIn: 900 }) });
    const { lock } = lockOnClock();
    const clock = { now: Date.parse("2026-05-01T09:00:00Z") };
    const controller = createStaffSignInController({
      lock,
      replica: () => null,
      tenantUid: h.demo.tenantUid,
      deviceUid: null,
      login: (body) => client.staffAuth.login(body),
      requestCode: async () => undefined,
      loginSecondStep: (body) => client.staffAuth.loginSecondStep(body),
      adopt: () => undefined,
      now: () => clock.now,
    });
    return { controller, clock };
  }

  // What the lock screen shows for a refusal: the server's sentence on the failure line, the pad's count or lock.
  function shown(result: PinSubmitResult, now: number, language: "en" | "ar") {
    if (result.kind !== "refused") throw new Error(`expected a refusal, got ${result.kind}`);
    void i18n.changeLanguage(language);
    const line = cloudFailureText(result.error, i18n.t, language);
    render(
      <I18nextProvider i18n={i18n}>
        <PinPad label="PIN" method="pin" onSubmit={() => undefined} now={() => now} {...result.pad} />
      </I18nextProvider>,
    );
    const texts = [line, ...screen.queryAllByText(/./, { selector: ".wn-pin-attempts, .wn-pin-countdown" }).map((p) => p.textContent)];
    cleanup();
    return texts;
  }

  it("counts the attempts left, then locks the pad with the server's words in either language", async () => {
    const { controller, clock } = await lockScreen();
    const cashier = h.demo.staff.find((s) => s.role === "cashier")!;
    const first = await controller.submitPin(cashier.uid, "0000");
    expect(shown(first, clock.now, "en")).toEqual(["The PIN is not right.", "Attempts left before sign-in locks: 4"]);
    expect(shown(first, clock.now, "ar")).toEqual(["الرمز السري غير صحيح.", "المحاولات المتبقية قبل قفل الدخول: 4"]);
    for (let i = 0; i < 3; i++) await controller.submitPin(cashier.uid, "0000");
    const fifth = await controller.submitPin(cashier.uid, "0000");
    expect(fifth).toMatchObject({ kind: "refused", pad: { attemptsRemaining: null, lockedUntilMs: clock.now + 5 * MINUTE } });
    expect(shown(fifth, clock.now, "en")[0]).toBe("Sign-in is locked. Try again in 5 minutes.");
    expect(shown(fifth, clock.now, "ar")[0]).toBe("الدخول مقفل. حاول مرة أخرى بعد 5 دقيقة.");
    expect(shown(fifth, clock.now, "en")[1]).toMatch(/5:00|05:00/);
    // Even the right PIN is refused until the server's window passes.
    expect(await controller.submitPin(cashier.uid, cashier.pin)).toMatchObject({ kind: "refused", pad: { lockedUntilMs: expect.any(Number) } });
  });

  it.each([
    ["a negative count", { message: "invalid_pin", attemptsRemaining: -2 }, null],
    ["a fractional count", { message: "invalid_pin", attemptsRemaining: 1.5 }, null],
    ["a count as text", { message: "invalid_pin", attemptsRemaining: "3" }, null],
    ["a huge count", { message: "invalid_pin", attemptsRemaining: 1e12 }, { attemptsRemaining: 100, lockedUntilMs: null }],
    ["a lock of no minutes", { message: "staff_locked_out", retryAfterMinutes: 0 }, null],
    ["a lock of years", { message: "staff_locked_out", retryAfterMinutes: 1e9 }, { attemptsRemaining: null, lockedUntilMs: 1440 * MINUTE }],
    ["no body", null, null],
  ])("holds the pad to what the settings allow for %s", (_name, body, pad) => {
    const answer = serverPad(new ApiHttpError(401, body), 0);
    expect(answer).toEqual(pad === null ? null : { notice: null, ...pad });
  });
});
