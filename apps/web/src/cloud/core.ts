import type { ZodType } from "zod";
import { lazily } from "../platform/lazy";
import { ApiContractError, ApiError, ApiHttpError, ApiNetworkError, errorCode } from "./errors";
import type { CloudTokens } from "./schemas";

export type FetchLike = (input: string, init: RequestInit) => Promise<Response>;
type MaybePromise<T> = T | Promise<T>;

export interface RequestCoreOptions {
  baseUrl: string;
  fetch?: FetchLike;
  refreshPath?: string;
  getTokens: () => MaybePromise<CloudTokens | null>;
  getStaffSession?: () => string | null;
  onTokensRefreshed?: (tokens: CloudTokens) => MaybePromise<void>;
  onUnauthorized?: (error: ApiError) => MaybePromise<void>;
  onForbidden?: (code: string) => void;
}

export interface CallRecord<T> {
  method: string;
  path: string;
  body?: unknown;
  rawBody?: Blob;
  auth: boolean;
  schema: ZodType<T> | null;
  signal?: AbortSignal;
  headers?: Record<string, string>;
  staffSession?: string | null;
}

export interface RequestCore {
  request<T>(call: CallRecord<T>): Promise<T>;
  requestBlob(call: { path: string; auth: boolean; signal?: AbortSignal }): Promise<Blob>;
  refresh(): Promise<CloudTokens>;
}

// Only these say "your access token is stale"; every other 401 is final.
const REFRESHABLE = new Set(["missing_token", "invalid_token", "http_401"]);

interface Exchange {
  status: number;
  body: unknown;
}

function parseText(text: string): unknown {
  if (text === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export function checkAnswer<T>(path: string, schema: ZodType<T> | null, body: unknown): T {
  if (!schema) return body as T;
  const result = schema.safeParse(body);
  if (result.success) return result.data;
  const issues = result.error.issues.map((issue) => `${issue.path.length ? issue.path.join(".") : "<root>"}: ${issue.message}`);
  throw new ApiContractError(path, issues);
}

// The tokens' schema comes with zod, loaded by the first refresh rather than with the page.
const loadSchemas = lazily(() => import("./schemas"));

const isSuccess = (status: number) => status >= 200 && status <= 299;

/**
 * A refresh that failed on the network or on a busy or failing cloud (408, 429,
 * 5xx) says nothing about the session: it is kept, so an outage never signs a
 * till out mid-shift. Refusals and malformed answers still end it.
 */
export const isPassingRefreshFailure = (error: unknown): error is ApiNetworkError | ApiHttpError =>
  error instanceof ApiNetworkError ||
  (error instanceof ApiHttpError && (error.status === 408 || error.status === 429 || error.status >= 500));

export function createRequestCore(options: RequestCoreOptions): RequestCore {
  const fetchFn: FetchLike = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
  const refreshPath = options.refreshPath ?? "/api/auth/refresh";
  let refreshing: Promise<CloudTokens> | null = null;

  async function accessToken(): Promise<string | null> {
    return (await options.getTokens())?.accessToken ?? null;
  }

  function headersFor(call: Omit<CallRecord<unknown>, "schema">, token: string | null, accept: boolean): Headers {
    const headers = new Headers(call.headers);
    if (accept) headers.set("Accept", "application/json");
    if (call.rawBody) headers.set("Content-Type", call.rawBody.type || "application/octet-stream");
    else if (call.body !== undefined) headers.set("Content-Type", "application/json");
    if (token) {
      headers.set("Authorization", `Bearer ${token}`);
      // The staff attestation vouches for a person at this till; alone it proves nothing.
      const staff = call.staffSession !== undefined ? call.staffSession : (options.getStaffSession?.() ?? null);
      if (staff) headers.set("x-wendrilo-staff-session", staff);
    }
    return headers;
  }

  async function exchange(
    call: Omit<CallRecord<unknown>, "schema">,
    token: string | null,
    readSuccess: (response: Response) => Promise<unknown>,
    accept: boolean,
  ): Promise<Exchange> {
    let response: Response;
    try {
      response = await fetchFn(options.baseUrl + call.path, {
        method: call.method,
        headers: headersFor(call, token, accept),
        body: call.rawBody ?? (call.body === undefined ? undefined : JSON.stringify(call.body)),
        signal: call.signal,
      });
    } catch (error) {
      throw new ApiNetworkError(error);
    }
    try {
      const body = isSuccess(response.status) ? await readSuccess(response) : parseText(await response.text());
      return { status: response.status, body };
    } catch (error) {
      throw new ApiNetworkError(error);
    }
  }

  // One call, with at most one refresh and one retry when the token was stale.
  async function send(
    call: Omit<CallRecord<unknown>, "schema">,
    readSuccess: (response: Response) => Promise<unknown>,
    accept: boolean,
    forbidden: boolean,
  ): Promise<unknown> {
    const token = call.auth ? await accessToken() : null;
    const first = await exchange(call, token, readSuccess, accept);
    const stale = call.auth && first.status === 401 && REFRESHABLE.has(errorCode(first.body, first.status));
    if (!stale) {
      if (isSuccess(first.status)) return first.body;
      const error = new ApiHttpError(first.status, first.body);
      if (forbidden && call.auth && first.status === 403) options.onForbidden?.(error.code);
      throw error;
    }
    const tokens = await refresh();
    const second = await exchange(call, tokens.accessToken, readSuccess, accept);
    if (isSuccess(second.status)) return second.body;
    const error = new ApiHttpError(second.status, second.body);
    if (forbidden && second.status === 403) options.onForbidden?.(error.code);
    if (second.status === 401) await options.onUnauthorized?.(error);
    throw error;
  }

  async function renew(): Promise<CloudTokens> {
    try {
      const current = await options.getTokens();
      if (!current?.refreshToken) throw new ApiHttpError(401, { message: "no_refresh_token" });
      const answer = await exchange(
        { method: "POST", path: refreshPath, body: { refreshToken: current.refreshToken }, auth: false },
        null,
        async (response) => parseText(await response.text()),
        true,
      );
      if (!isSuccess(answer.status)) throw new ApiHttpError(answer.status, answer.body);
      const tokens = checkAnswer(refreshPath, (await loadSchemas()).cloudTokensSchema, answer.body);
      await options.onTokensRefreshed?.(tokens);
      return tokens;
    } catch (error) {
      if (error instanceof ApiError && !isPassingRefreshFailure(error)) await options.onUnauthorized?.(error);
      throw error;
    }
  }

  // Concurrent stale calls share one refresh; the slot empties once it settles.
  function refresh(): Promise<CloudTokens> {
    if (!refreshing) {
      refreshing = renew().finally(() => {
        refreshing = null;
      });
    }
    return refreshing;
  }

  return {
    async request<T>(call: CallRecord<T>): Promise<T> {
      const body = await send(call, async (response) => parseText(await response.text()), true, true);
      return checkAnswer(call.path, call.schema, body);
    },
    async requestBlob(call) {
      return (await send({ ...call, method: "GET" }, (response) => response.blob(), false, false)) as Blob;
    },
    refresh,
  };
}
