// The shop's staff sign-in settings as the settings screen edits them: each field read from the
// server's answer with its default, and checked against its range before it is sent back.

export interface SignInSettingsForm {
  readonly pinLength: number;
  readonly requireStrongPin: boolean;
  readonly sessionIdleMinutes: number;
  readonly allowFastUserSwitch: boolean;
  readonly requireSecondStep: boolean;
  readonly offlineUnlockEnabled: boolean;
  readonly offlineGraceHours: number;
  readonly maxFailedAttempts: number;
  readonly lockoutMinutes: number;
}

export const NUMBER_RANGES = {
  pinLength: [4, 8],
  sessionIdleMinutes: [0, 1440],
  offlineGraceHours: [1, 720],
  maxFailedAttempts: [0, 100],
  lockoutMinutes: [0, 1440],
} as const satisfies Partial<Record<keyof SignInSettingsForm, readonly [number, number]>>;

export type NumberField = keyof typeof NUMBER_RANGES;
export const SWITCHES = ["requireStrongPin", "allowFastUserSwitch", "requireSecondStep", "offlineUnlockEnabled"] as const;

const DEFAULTS: SignInSettingsForm = {
  pinLength: 6,
  requireStrongPin: false,
  sessionIdleMinutes: 0,
  allowFastUserSwitch: true,
  requireSecondStep: false,
  offlineUnlockEnabled: true,
  offlineGraceHours: 72,
  maxFailedAttempts: 5,
  lockoutMinutes: 5,
};

const inRange = (value: unknown, [low, high]: readonly [number, number]): value is number =>
  typeof value === "number" && Number.isInteger(value) && value >= low && value <= high;

/** The form from the server's settings; a missing or out-of-range field shows its default. */
export function formOfSettings(settings: Record<string, unknown>): SignInSettingsForm {
  const form: Record<string, number | boolean> = { ...DEFAULTS };
  for (const [name, range] of Object.entries(NUMBER_RANGES)) if (inRange(settings[name], range)) form[name] = settings[name];
  for (const name of SWITCHES) if (typeof settings[name] === "boolean") form[name] = settings[name];
  return form as unknown as SignInSettingsForm;
}

/** The fields out of their range, none when the form can be sent. */
export function invalidFields(form: SignInSettingsForm): NumberField[] {
  return (Object.keys(NUMBER_RANGES) as NumberField[]).filter((name) => !inRange(form[name], NUMBER_RANGES[name]));
}

/** A PIN the shop accepts: digits only, at least its length and at most 12. */
export function pinRefusal(pin: string, repeated: string, pinLength: number): "digits" | "short" | "mismatch" | null {
  if (!/^\d{1,12}$/.test(pin)) return "digits";
  if (pin.length < pinLength) return "short";
  return pin === repeated ? null : "mismatch";
}
