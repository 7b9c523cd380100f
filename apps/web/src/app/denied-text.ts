import { RightDenied } from "../staff/guard";

/** The refused right's "denied." text when the failure is a refusal for want of a right, else null. */
export const deniedText = (t: (key: string) => string, error: unknown): string | null => (error instanceof RightDenied ? t(error.textKey) : null);

/** What a failed write says: the refused right's "denied." text, else the screen's own failure text. */
export const failureText = (t: (key: string) => string, error: unknown, failedKey: string): string => deniedText(t, error) ?? t(failedKey);
