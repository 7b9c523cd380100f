// How values read on a receipt: money in minor units, quantities, dates in the shop's time zone.

export interface ReceiptMoney {
  /** Integer minor units (hundredths). */
  readonly amount: number;
  readonly currency: string;
}

export function formatMoney({ amount }: ReceiptMoney): string {
  if (!Number.isSafeInteger(amount)) throw new RangeError(`money amount must be integer minor units, got ${amount}`);
  const whole = Math.abs(amount);
  const cents = String(whole % 100).padStart(2, "0");
  return `${amount < 0 ? "-" : ""}${Math.floor(whole / 100)}.${cents}`;
}

/** The amount, a space and its currency code. */
export const formatMoneyWithCurrency = (value: ReceiptMoney): string => `${formatMoney(value)} ${value.currency}`;

export function formatBareQuantity(qty: number): string {
  if (!Number.isFinite(qty)) throw new RangeError(`a quantity must be a finite number, got ${qty}`);
  return Number.isInteger(qty) ? String(qty) : qty.toFixed(3);
}

export function formatQuantity(qty: number, unitName: string | null | undefined): string {
  const bare = formatBareQuantity(qty);
  return unitName ? `${bare} ${unitName}` : bare;
}

export function formatPoints(points: number): string {
  if (!Number.isSafeInteger(points)) throw new RangeError(`loyalty points must be a whole number, got ${points}`);
  return String(points);
}

export function formatCount(count: number): string {
  if (!Number.isSafeInteger(count)) throw new RangeError(`a count must be a whole number, got ${count}`);
  return String(count);
}

const ZONE_OF_COUNTRY: Readonly<Record<string, string>> = { EG: "Africa/Cairo", SA: "Asia/Riyadh" };

/** The zone of a country the till knows the time of, else null. */
export const countryTimeZone = (country: string | null | undefined): string | null => ZONE_OF_COUNTRY[country ?? ""] ?? null;

/** The receipt's own zone, else its shop's country's; a shop elsewhere reads Riyadh time. */
export function timeZoneFor(timeZone: string | null | undefined, country: string | null | undefined): string {
  if (timeZone) return timeZone;
  return countryTimeZone(country ?? "EG") ?? "Asia/Riyadh";
}

export function toDate(value: Date | string): Date {
  const date = value instanceof Date ? value : new Date(value);
  if (Number.isNaN(date.getTime())) throw new RangeError(`not a date: ${String(value)}`);
  return date;
}

type Parts = Partial<Record<Intl.DateTimeFormatPartTypes, string>>;

function partsOf(format: Intl.DateTimeFormat, date: Date): Parts {
  return Object.fromEntries(format.formatToParts(date).map((part) => [part.type, part.value]));
}

function zonedFormat(timeZone: string): Intl.DateTimeFormat | null {
  try {
    return new Intl.DateTimeFormat("en-US", {
      timeZone,
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      hourCycle: "h23",
      numberingSystem: "latn",
    });
  } catch {
    return null;
  }
}

/** "YYYY-MM-DD HH:mm" in the zone; an unusable zone gives the UTC time instead. */
export function formatDate(value: Date | string, timeZone: string): string {
  const date = toDate(value);
  const format = zonedFormat(timeZone);
  if (!format) return date.toISOString().slice(0, 16).replace("T", " ");
  const p = partsOf(format, date);
  const hour = p.hour === "24" ? "00" : p.hour;
  return `${p.year}-${p.month}-${p.day} ${hour}:${p.minute}`;
}

const UMM_AL_QURA = "islamic-umalqura";

function ummAlQuraFormat(): (timeZone: string) => Intl.DateTimeFormat | null {
  let supported: boolean;
  try {
    supported = new Intl.DateTimeFormat(`en-u-ca-${UMM_AL_QURA}`).resolvedOptions().calendar === UMM_AL_QURA;
  } catch {
    supported = false;
  }
  return (timeZone) => {
    if (!supported) return null;
    try {
      return new Intl.DateTimeFormat(`en-u-ca-${UMM_AL_QURA}-nu-latn`, {
        timeZone,
        year: "numeric",
        month: "2-digit",
        day: "2-digit",
      });
    } catch {
      return null;
    }
  };
}

// Whether the platform knows the calendar is asked once, when this module loads.
const hijriFormat = ummAlQuraFormat();

/** "DD/MM/YYYY هـ" in the Umm al-Qura calendar, or null when the platform cannot say. */
export function formatHijriDate(value: Date | string, timeZone: string): string | null {
  const format = hijriFormat(timeZone);
  if (!format) return null;
  const p = partsOf(format, toDate(value));
  if (!p.day || !p.month || !p.year) return null;
  return `${p.day}/${p.month}/${p.year.replace(/\D/g, "")} هـ`;
}
