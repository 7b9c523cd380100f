import { RightDenied } from "../staff/guard";

/** The refused right's "denied." text when the failure is a refusal for want of a right, else null. */
export const deniedText = (t: (key: string) => string, error: unknown): string | null => (error instanceof RightDenied ? t(error.textKey) : null);
