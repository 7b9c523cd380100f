// How an answer outside 200..299 becomes one of the sync errors.
import { errorCode } from "../cloud/errors";
import { refusalRejection } from "./answers";
import { SyncAuthError, SyncRejectedError, SyncServerError, type ServerReason } from "./errors";
import { isPlainObject, type Rejection } from "./events";

/** An answer body: absent when empty, JSON when it parses, else the text itself. */
export function parseBody(text: string): unknown {
  if (text === "") return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

const REFRESHABLE = new Set(["missing_token", "invalid_token", "http_401"]);

/** A 401 that a new access token may cure; other 401 codes are final. */
export const curableByRefresh = (status: number, code: string): boolean => status === 401 && REFRESHABLE.has(code);

const nonBlank = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";

function serverReason(body: unknown): ServerReason | null {
  if (!isPlainObject(body) || !nonBlank(body.detail) || !nonBlank(body.detailAr)) return null;
  return { ar: body.detailAr, en: body.detail };
}

function rejections(body: unknown): Rejection[] {
  if (!isPlainObject(body) || !Array.isArray(body.rejections)) return [];
  return body.rejections.map(refusalRejection).filter((r): r is Rejection => r !== null);
}

export function refusalError(status: number, body: unknown): SyncAuthError | SyncServerError | SyncRejectedError {
  const code = errorCode(body, status);
  if (status === 401 || status === 402 || status === 403) return new SyncAuthError(status, code);
  if (status === 408 || status === 429 || status >= 500) return new SyncServerError(status, code, serverReason(body));
  return new SyncRejectedError(status, code, rejections(body));
}
