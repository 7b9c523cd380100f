// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import i18next from "i18next";
import { I18nextProvider, initReactI18next } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import ar from "../../../i18n/bundles/ar/offline-sign-in.json";
import en from "../../../i18n/bundles/en/offline-sign-in.json";
import { OfflineSignInMark, PinPad, type PinPadProps } from "./pin-pad";

const i18n = i18next.createInstance();
await i18n.use(initReactI18next).init({
  lng: "en",
  fallbackLng: "ar",
  resources: { ar: { translation: ar }, en: { translation: en } },
  interpolation: { escapeValue: false },
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function show(props: Partial<PinPadProps> = {}) {
  const onSubmit = vi.fn();
  const view = render(
    <I18nextProvider i18n={i18n}>
      <PinPad label="PIN" method="pin" onSubmit={onSubmit} {...props} />
    </I18nextProvider>,
  );
  const field = screen.getByLabelText("PIN") as HTMLInputElement;
  const type = (text: string) => fireEvent.change(field, { target: { value: field.value + text } });
  const enter = () => fireEvent.submit(field.form!);
  return { onSubmit, field, view, type, enter };
}

describe("the PIN pad", () => {
  it("takes typed or scanned digits, Arabic-Indic ones too, into a masked field and submits on Enter", () => {
    const { onSubmit, field, view, type, enter } = show();
    expect(field.type).toBe("password");
    expect(document.activeElement).toBe(field);
    type("2٤x6۸");
    expect(field.value).toBe("2468");
    expect(view.container.textContent).not.toContain("2468");
    enter();
    expect(onSubmit).toHaveBeenCalledWith("2468");
    expect(field.value).toBe("");
    enter();
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it("takes digits by touch or mouse, with clear and delete, keeping the field focused", () => {
    const { onSubmit, field } = show();
    for (const label of ["1", "3", "5", "7", "9"]) fireEvent.click(screen.getByRole("button", { name: label }));
    fireEvent.click(screen.getByRole("button", { name: "Delete the last digit" }));
    expect(field.value).toBe("1357");
    expect(document.activeElement).toBe(field);
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    for (const label of ["0", "0"]) fireEvent.click(screen.getByRole("button", { name: label }));
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(onSubmit).toHaveBeenCalledWith("00");
  });

  it("shows the notice and the attempts left as text", () => {
    show({ notice: { key: "auth:errors.staff_invalid_credentials", values: { attemptsRemaining: 2 } }, attemptsRemaining: 2 });
    expect(screen.getByRole("alert").textContent).toBe("Those sign-in details are not correct.");
    expect(screen.getByText("Attempts left before sign-in locks: 2")).toBeTruthy();
  });

  it("counts the lockout down and takes nothing until it ends", () => {
    vi.useFakeTimers({ now: 1_000_000, toFake: ["Date", "setInterval", "clearInterval"] });
    const { onSubmit, field, enter } = show({ lockedUntilMs: 1_000_000 + 65_000, notice: { key: "auth:errors.staff_locked_out_window", values: { value: 2 } } });
    expect(screen.getByRole("timer").textContent).toBe("Try again in 1:05");
    expect(screen.getByRole("alert").textContent).toBe("Sign-in is locked. Try again in 2 minutes.");
    expect(field.readOnly).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "2" }));
    enter();
    expect(field.value).toBe("");
    act(() => void vi.advanceTimersByTime(6_000));
    expect(screen.getByRole("timer").textContent).toBe("Try again in 0:59");
    act(() => void vi.advanceTimersByTime(60_000));
    expect(screen.queryByRole("timer")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "7" }));
    enter();
    expect(onSubmit).toHaveBeenCalledWith("7");
  });

  it("speaks Arabic, and marks an offline sign-in in the header", async () => {
    await i18n.changeLanguage("ar");
    try {
      show({ notice: { key: "offlineLock:expired", values: { hours: 72 } } });
      expect(screen.getByRole("alert").textContent).toContain("72 ساعة");
      cleanup();
      render(
        <I18nextProvider i18n={i18n}>
          <OfflineSignInMark offline />
        </I18nextProvider>,
      );
      expect(screen.getByRole("status").textContent).toBe("دخول دون اتصال");
    } finally {
      await i18n.changeLanguage("en");
    }
  });
});
