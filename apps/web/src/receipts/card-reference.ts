// A card terminal's approval as it travels in a payment's reference: "T1;auth=..;rrn=..;tid=..;card=..".

export interface CardReference {
  readonly auth: string;
  readonly rrn: string;
  readonly terminalId: string;
  readonly maskedCard: string;
  /** The masked number's last four characters when they are four digits. */
  readonly last4: string | null;
}

const FIELDS = ["auth", "rrn", "tid", "card"] as const;
const VALUE = /^[A-Za-z0-9._*:-]+$/;

/** The approval the reference carries, or null when the text is not a terminal reference. */
export function parseCardReference(text: string | null | undefined): CardReference | null {
  if (typeof text !== "string") return null;
  const [version, ...pairs] = text.split(";");
  if (version !== "T1" || pairs.length !== FIELDS.length) return null;
  const values: string[] = [];
  for (const [index, pair] of pairs.entries()) {
    const prefix = `${FIELDS[index]}=`;
    if (!pair.startsWith(prefix)) return null;
    const value = pair.slice(prefix.length);
    if (!VALUE.test(value)) return null;
    values.push(value);
  }
  const [auth, rrn, terminalId, maskedCard] = values as [string, string, string, string];
  const tail = maskedCard.slice(-4);
  return { auth, rrn, terminalId, maskedCard, last4: /^[0-9]{4}$/.test(tail) ? tail : null };
}
