// The round-up donation offered at payment.
import { z } from "zod";
import { MINOR_UNITS_PER_UNIT, money, type Money } from "../common/money";

const trimmedName = z.string().trim().min(1).max(80);

const donationSettingsSchema = z.object({
  enabled: z.boolean(),
  roundTo: z.union([z.literal(1), z.literal(5), z.literal(10)]),
  partnerId: z
    .string()
    .regex(/^[a-z0-9][a-z0-9-]{1,39}$/)
    .nullable(),
  name: z.object({ nameAr: trimmedName, nameEn: trimmedName }),
});

export type DonationSettings = z.infer<typeof donationSettingsSchema>;

/** The "sadaqah.settings" value, or null when it is missing or malformed (no round-up is offered then). */
export function parseDonationSettings(text: string | null): DonationSettings | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  const parsed = donationSettingsSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

/** What rounds the total up to the next multiple of roundTo whole units; nothing when it already is one. */
export function offeredDonation(total: Money, roundTo: DonationSettings["roundTo"]): Money {
  const step = roundTo * MINOR_UNITS_PER_UNIT;
  const past = total.amount % step;
  return money(total.amount <= 0 || past === 0 ? 0 : step - past, total.currency);
}
