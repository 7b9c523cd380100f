// The lock screen's PIN pad: a masked field that takes the keyboard and a scanner's digits and Enter,
// keys for touch and mouse, the attempts left, the lockout countdown and the offline notice.
import "./pin-pad.css";
import { Badge, Button, Notice as NoticeLine, PinField } from "@wendrilo/ui";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { bundleKey, type Notice } from "../notices";
import { countdownText, MAX_PIN_DIGITS, pressPinKey, type PinKey } from "./pin-entry";

export interface PinPadProps {
  /** The field's label. */
  label: string;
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

const KEYS = ["1", "2", "3", "4", "5", "6", "7", "8", "9"];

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

export function PinPad({ label, method, busy = false, notice, attemptsRemaining, lockedUntilMs, onSubmit, now = Date.now }: PinPadProps) {
  const { t } = useTranslation();
  const field = useRef<HTMLInputElement>(null);
  const [entry, setEntry] = useState("");
  const time = useNow(lockedUntilMs, now);
  const locked = typeof lockedUntilMs === "number" && lockedUntilMs > time;
  const disabled = busy || locked;

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (disabled || entry === "") return;
    onSubmit(entry);
    setEntry("");
  };
  const press = (key: PinKey) => {
    setEntry((current) => pressPinKey(current, key));
    field.current?.focus();
  };
  const methodKey = ["pin", "password", "nfc"].includes(method) ? method : "pin";

  return (
    <form className="wn-pin-pad" onSubmit={submit}>
      <p className="wn-pin-method">{t(`offlineLock.pinPad.method.${methodKey}`)}</p>
      <PinField
        ref={field}
        label={label}
        maxLength={MAX_PIN_DIGITS}
        value={entry}
        readOnly={disabled}
        onChange={setEntry}
        autoFocus
      />
      {notice ? (
        <NoticeLine tone="error" className="wn-pin-notice">
          {t(bundleKey(notice.key), notice.values)}
        </NoticeLine>
      ) : null}
      {typeof attemptsRemaining === "number" && !locked ? (
        <p className="wn-pin-attempts">{t("offlineLock.attemptsLeft", { count: attemptsRemaining })}</p>
      ) : null}
      {locked ? (
        <p className="wn-pin-countdown" role="timer">
          {t("offlineLock.lockedCountdown", { time: countdownText(lockedUntilMs - time) })}
        </p>
      ) : null}
      <div className="wn-pin-keys" dir="ltr">
        {KEYS.map((digit) => (
          <Button key={digit} className="wn-pin-key" disabled={disabled} onClick={() => press({ kind: "digit", digit })}>
            {digit}
          </Button>
        ))}
        <Button className="wn-pin-key" disabled={disabled} onClick={() => press({ kind: "clear" })}>
          {t("offlineLock.pinPad.clear")}
        </Button>
        <Button className="wn-pin-key" disabled={disabled} onClick={() => press({ kind: "digit", digit: "0" })}>
          0
        </Button>
        <Button className="wn-pin-key" disabled={disabled} aria-label={t("offlineLock.pinPad.backspace")} onClick={() => press({ kind: "backspace" })}>
          ⌫
        </Button>
      </div>
      <Button type="submit" variant="primary" large className="wn-pin-submit" disabled={disabled || entry === ""}>
        {t("offlineLock.pinPad.submit")}
      </Button>
    </form>
  );
}

/** The header's mark while the staff member was let in offline and the server has not been reached since. */
export function OfflineSignInMark({ offline }: { offline: boolean }) {
  const { t } = useTranslation();
  return offline ? (
    <Badge tone="warning" role="status" className="wn-offline-sign-in">
      {t("offlineLock.signedInOffline")}
    </Badge>
  ) : null;
}
