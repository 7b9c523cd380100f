// The lock screen's PIN pad: digits by touch, mouse or keyboard (a scanner's digits and Enter too),
// shown only as dots, with the attempts left, the lockout countdown and the offline notice.
import "./pin-pad.css";
import { useEffect, useReducer, useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { bundleKey, type Notice } from "../notices";
import { countdownText, digitOf, pressPinKey, type PinKey } from "./pin-entry";

export interface PinPadProps {
  /** The staff member's sign-in method. */
  method: string;
  busy?: boolean;
  notice?: Notice | null;
  attemptsRemaining?: number | null;
  /** While in the future, the pad is locked and counts down to it. */
  lockedUntilMs?: number | null;
  onSubmit: (pin: string) => void;
  now?: () => number;
}

const DIGITS = ["1", "2", "3", "4", "5", "6", "7", "8", "9"];

function useNow(until: number | null | undefined, now: () => number): number {
  const [time, setTime] = useState(now);
  useEffect(() => {
    setTime(now());
    if (!until || until <= now()) return;
    const timer = setInterval(() => {
      setTime(now());
      if (now() >= until) clearInterval(timer);
    }, 1000);
    return () => clearInterval(timer);
  }, [until, now]);
  return time;
}

export function PinPad({ method, busy = false, notice, attemptsRemaining, lockedUntilMs, onSubmit, now = Date.now }: PinPadProps) {
  const { t } = useTranslation();
  const [entry, press] = useReducer(pressPinKey, "");
  const pad = useRef<HTMLDivElement>(null);
  const time = useNow(lockedUntilMs, now);
  const locked = typeof lockedUntilMs === "number" && lockedUntilMs > time;
  const disabled = busy || locked;

  useEffect(() => pad.current?.focus(), []);

  const submit = () => {
    if (disabled || entry === "") return;
    onSubmit(entry);
    press({ kind: "clear" });
  };
  const key = (pressed: PinKey) => {
    if (!disabled) press(pressed);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const digit = digitOf(event.key);
    if (digit !== null) key({ kind: "digit", digit });
    else if (event.key === "Backspace") key({ kind: "backspace" });
    else if (event.key === "Enter") submit();
    else return;
    event.preventDefault();
  };
  const methodKey = ["pin", "password", "nfc"].includes(method) ? method : "pin";

  return (
    <div className="wn-pin-pad" ref={pad} tabIndex={0} role="group" aria-label={t(`offlineLock.pinPad.method.${methodKey}`)} onKeyDown={onKeyDown}>
      <p className="wn-pin-method">{t(`offlineLock.pinPad.method.${methodKey}`)}</p>
      <output className="wn-pin-dots" dir="ltr" aria-live="polite" aria-label={t("offlineLock.pinPad.entered", { count: entry.length })}>
        {"●".repeat(entry.length)}
      </output>
      {notice ? (
        <p className="wn-pin-notice" role="alert">
          {t(bundleKey(notice.key), notice.values)}
        </p>
      ) : null}
      {typeof attemptsRemaining === "number" && !locked ? (
        <p className="wn-pin-attempts" role="status">
          {t("offlineLock.attemptsLeft", { count: attemptsRemaining })}
        </p>
      ) : null}
      {locked ? (
        <p className="wn-pin-countdown" role="timer">
          {t("offlineLock.lockedCountdown", { time: countdownText(lockedUntilMs - time) })}
        </p>
      ) : null}
      <div className="wn-pin-keys" dir="ltr">
        {DIGITS.map((digit) => (
          <button key={digit} type="button" className="wn-button wn-pin-key" disabled={disabled} onClick={() => key({ kind: "digit", digit })}>
            {digit}
          </button>
        ))}
        <button type="button" className="wn-button wn-pin-key" disabled={disabled} onClick={() => key({ kind: "clear" })}>
          {t("offlineLock.pinPad.clear")}
        </button>
        <button type="button" className="wn-button wn-pin-key" disabled={disabled} onClick={() => key({ kind: "digit", digit: "0" })}>
          0
        </button>
        <button
          type="button"
          className="wn-button wn-pin-key"
          disabled={disabled}
          aria-label={t("offlineLock.pinPad.backspace")}
          onClick={() => key({ kind: "backspace" })}
        >
          ⌫
        </button>
      </div>
      <button type="button" className="wn-button wn-primary" disabled={disabled || entry === ""} onClick={submit}>
        {t("offlineLock.pinPad.submit")}
      </button>
    </div>
  );
}

/** The header's mark while the staff member was let in offline and the server has not been reached since. */
export function OfflineSignInMark({ offline }: { offline: boolean }) {
  const { t } = useTranslation();
  return offline ? (
    <span className="wn-offline-sign-in" role="status">
      {t("offlineLock.signedInOffline")}
    </span>
  ) : null;
}
