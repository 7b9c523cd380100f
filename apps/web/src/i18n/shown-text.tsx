// Figures, dates and times inside any text direction. Each is written by the language's formatter and
// shown as one left-to-right run isolated from the text around it, so "-1" never reads "1-" in Arabic
// and a date-time never breaks apart around the words beside it.
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { formatDate, formatDateTime, formatTime } from "./moment-format";
import { formatMinor, formatNumber, formatPercent, formatQuantity } from "./number-format";

/** The one way a figure is isolated on screen. */
export function Ltr({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <bdi dir="ltr" className={className}>
      {children}
    </bdi>
  );
}

function useLanguage(): string {
  return useTranslation().i18n.language;
}

export function NumberText({ value, options }: { value: number; options?: Intl.NumberFormatOptions }) {
  return <Ltr>{formatNumber(value, useLanguage(), options)}</Ltr>;
}

/** An amount kept in minor units, shown with two decimals. */
export function MoneyText({ minor }: { minor: number }) {
  return <Ltr>{formatMinor(minor, useLanguage())}</Ltr>;
}

export function QuantityText({ value }: { value: number }) {
  return <Ltr>{formatQuantity(value, useLanguage())}</Ltr>;
}

/** A percentage given as its number of percent. */
export function PercentText({ value }: { value: number }) {
  return <Ltr>{formatPercent(value, useLanguage())}</Ltr>;
}

type At = string | number | Date | null | undefined;

function MomentText({ text }: { text: string }) {
  return text === "" ? null : <Ltr>{text}</Ltr>;
}

/** The till's calendar day of a stamp, or a day written YYYY-MM-DD; nothing when it is neither. */
export function DateText({ at }: { at: At }) {
  return <MomentText text={formatDate(at, useLanguage())} />;
}

/** The time of day of a stamp on this till; nothing when it names no moment. */
export function TimeText({ at, seconds }: { at: At; seconds?: boolean }) {
  return <MomentText text={formatTime(at, useLanguage(), { seconds })} />;
}

/** Day and time of a stamp on this till; nothing when it names no moment. */
export function DateTimeText({ at, seconds }: { at: At; seconds?: boolean }) {
  return <MomentText text={formatDateTime(at, useLanguage(), { seconds })} />;
}
