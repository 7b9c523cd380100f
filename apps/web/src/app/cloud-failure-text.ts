import type { TFunction } from "i18next";
import { ApiHttpError, ApiNetworkError } from "../cloud/errors";

// What a failed cloud call tells the user: the server's own words when it sent
// them, a plain "cannot reach the server" for the network, else a generic text.
export function cloudFailureText(error: unknown, t: TFunction, language: string): string {
  if (error instanceof ApiNetworkError) return t("signIn.unreachable");
  if (error instanceof ApiHttpError) return error.sentence(language) ?? t("signIn.failed");
  return t("signIn.failed");
}
