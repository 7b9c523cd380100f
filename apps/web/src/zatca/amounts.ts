// Amounts in documents: minor units written with the currency's two decimals.
export function decimalText(minor: number): string {
  const sign = minor < 0 ? "-" : "";
  const abs = Math.abs(minor);
  return `${sign}${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, "0")}`;
}

/** "15.00" as 1500: percents are handled in hundredths so that no float meets money. */
export function percentHundredths(text: string): number {
  const [whole = "0", fraction = ""] = text.split(".");
  return Number(whole) * 100 + Number(fraction.padEnd(2, "0").slice(0, 2));
}

/** amount × percent, rounded half up: amount × round(percent × 100) / 10,000. */
export function taxOf(amount: number, percentText: string): number {
  const product = amount * percentHundredths(percentText);
  const quotient = Math.floor(product / 10000);
  return product - quotient * 10000 >= 5000 ? quotient + 1 : quotient;
}

/** The Saudi wall-clock time (UTC+3) of an instant, as date and time texts. */
export function saudiTime(at: Date): { date: string; time: string } {
  const shifted = new Date(at.getTime() + 3 * 3600_000).toISOString();
  return { date: shifted.slice(0, 10), time: shifted.slice(11, 19) };
}
