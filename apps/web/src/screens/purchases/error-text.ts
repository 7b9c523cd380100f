// The message for a refused operation: its code's text when there is one, else the error's own message.
import type { TFunction } from "i18next";
import { RightDenied } from "../../staff/guard";

export function errorText(t: TFunction, error: unknown): string {
  if (error instanceof RightDenied) return t(error.textKey);
  const { code, reason, message } = (error ?? {}) as { code?: unknown; reason?: unknown; message?: unknown };
  const key = typeof code === "string" ? code : typeof reason === "string" ? reason : null;
  const fallback = typeof message === "string" ? message : t("store.failed");
  return key ? t(`store.errors.${key}`, { defaultValue: fallback }) : fallback;
}
