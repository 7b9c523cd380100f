// The message for a refused operation: its code's text when there is one, else the error's own message.
import type { TFunction } from "i18next";
import { deniedText } from "../../app/denied-text";

export function errorText(t: TFunction, error: unknown): string {
  const denied = deniedText(t, error);
  if (denied !== null) return denied;
  const { code, reason, message } = (error ?? {}) as { code?: unknown; reason?: unknown; message?: unknown };
  const key = typeof code === "string" ? code : typeof reason === "string" ? reason : null;
  const fallback = typeof message === "string" ? message : t("store.failed");
  return key ? t(`store.errors.${key}`, { defaultValue: fallback }) : fallback;
}
