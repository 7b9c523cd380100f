// The till's side of the sync exchanges: push, pull and the snapshot, against the
// cloud, or through a paired LAN hub when the cloud cannot be reached.
import { trimTrailingSlashes } from "../cloud/base-url";
import { isPassingRefreshFailure, type FetchLike } from "../cloud/core";
import { ApiNetworkError, errorCode } from "../cloud/errors";
import {
  readManifest,
  readPullAnswer,
  readPushAnswer,
  readSnapshotPage,
  type Manifest,
  type PullAnswer,
  type PushAnswer,
  type SnapshotPage,
} from "./answers";
import type { AttestedPush } from "./attestations";
import { SyncAuthError, SyncNetworkError, type SyncServerError } from "./errors";
import { createHubProving } from "./hub-proving";
import { curableByRefresh, parseBody, refusalError } from "./refusal";

/** A paired LAN hub that carries the same requests. */
export interface HubRoute {
  origin: string;
  fetch: FetchLike;
  /** Tells one pairing from another at the same origin (a hub paired again); the origin when absent. */
  pairing?: string;
}

export interface SyncTransportOptions {
  baseUrl: string;
  deviceUid: string;
  getAccessToken: () => string | null | Promise<string | null>;
  /** Renews the session; resolves to the new tokens. */
  refresh: () => Promise<{ accessToken: string }>;
  fetch: FetchLike;
  hub?: () => Promise<HubRoute | null>;
}

export interface SnapshotPageRequest {
  table: string;
  limit: number;
  asOf: number;
  after?: string | null;
}

export interface SyncTransport {
  manifest(signal?: AbortSignal): Promise<Manifest>;
  snapshotPage(request: SnapshotPageRequest, signal?: AbortSignal): Promise<SnapshotPage>;
  push(body: AttestedPush, signal?: AbortSignal): Promise<PushAnswer>;
  pull(since: number, limit: number, signal?: AbortSignal): Promise<PullAnswer>;
}

interface Request {
  method: "GET" | "POST";
  path: string;
  body?: string;
  signal?: AbortSignal;
  /** A pull, which may go through the hub first so that the hub sees the till's token. */
  proves?: boolean;
}

interface Answer {
  status: number;
  body: unknown;
}

const isSuccess = (status: number) => status >= 200 && status <= 299;

// A refresh lost on the network or to an outage leaves the session standing: the
// cycle fails as the outage it is and is retried, instead of blocking on auth.
function refreshFailure(failure: unknown): SyncAuthError | SyncNetworkError | SyncServerError {
  if (!isPassingRefreshFailure(failure)) return new SyncAuthError(401, "refresh_failed");
  if (failure instanceof ApiNetworkError) return new SyncNetworkError(failure);
  return refusalError(failure.status, failure.body) as SyncServerError;
}

export function createSyncTransport(options: SyncTransportOptions): SyncTransport {
  const baseUrl = trimTrailingSlashes(options.baseUrl);
  const proving = createHubProving();

  function headersFor(request: Request, token: string | null): Record<string, string> {
    const headers: Record<string, string> = { Accept: "application/json", "X-Device-Id": options.deviceUid };
    if (request.body !== undefined) headers["Content-Type"] = "application/json";
    if (token) headers.Authorization = `Bearer ${token}`;
    return headers;
  }

  const initFor = (request: Request, token: string | null) => ({ method: request.method, headers: headersFor(request, token), body: request.body });

  async function reach(request: Request, token: string | null): Promise<Response> {
    const init = initFor(request, token);
    try {
      const response = await options.fetch(baseUrl + request.path, { ...init, signal: request.signal });
      proving.cloudAnswered();
      return response;
    } catch (failure) {
      if (!request.signal?.aborted) proving.cloudFailed();
      if (!options.hub || request.signal?.aborted) throw new SyncNetworkError(failure);
      const route = await options.hub().catch(() => null);
      if (!route) throw new SyncNetworkError(failure);
      try {
        return await route.fetch(route.origin + request.path, init);
      } catch (hubFailure) {
        throw new SyncNetworkError(hubFailure);
      }
    }
  }

  async function read(response: Response): Promise<Answer> {
    const text = await response.text().catch(() => "");
    return { status: response.status, body: parseBody(text) };
  }

  type Exchange = (request: Request, token: string | null) => Promise<Answer>;
  const exchange: Exchange = async (request, token) => read(await reach(request, token));

  // One exchange, renewing a stale access token once; a failed renewal throws.
  async function renewingOnce(request: Request, token: string | null, through: Exchange): Promise<Answer> {
    const answer = await through(request, token);
    if (!curableByRefresh(answer.status, errorCode(answer.body, answer.status))) return answer;
    let renewed: string;
    try {
      renewed = (await options.refresh()).accessToken;
    } catch (failure) {
      throw refreshFailure(failure);
    }
    return through(request, renewed);
  }

  // The hub's answer when it carried this pull (renewing the token on the way, so that the hub
  // sees the new one proven); null sends the pull on its usual way.
  async function proveThroughHub(request: Request, token: string | null): Promise<Answer | null> {
    if (!options.hub || !token || request.signal?.aborted) return null;
    const route = await options.hub().catch(() => null);
    if (!route) return null;
    const pairing = route.pairing ?? route.origin;
    if (!proving.due(pairing, token)) return null;
    const throughHub: Exchange = async (hubRequest, hubToken) => {
      if (hubToken) proving.attempted(pairing, hubToken);
      return read(await route.fetch(route.origin + hubRequest.path, initFor(hubRequest, hubToken)));
    };
    try {
      const answer = await renewingOnce(request, token, throughHub);
      return isSuccess(answer.status) ? answer : null;
    } catch {
      return null;
    }
  }

  // A proving request goes through the hub when due. A direct answer may make it due (the cloud is back, the
  // token was renewed): then it goes through the hub at once, so that the hub flushes what it holds now
  // rather than after the next cycle.
  async function send(request: Request): Promise<unknown> {
    const proved = async () => (request.proves ? proveThroughHub(request, await options.getAccessToken()) : null);
    const before = await proved();
    if (before) return before.body;
    // The token is read again: the way through the hub may have renewed it.
    const answer = await renewingOnce(request, await options.getAccessToken(), exchange);
    if (!isSuccess(answer.status)) throw refusalError(answer.status, answer.body);
    return ((await proved()) ?? answer).body;
  }

  const get = async <T>(path: string, readAnswer: (path: string, body: unknown) => T, signal?: AbortSignal, proves = false) =>
    readAnswer(path, await send({ method: "GET", path, signal, proves }));

  return {
    manifest: (signal) => get("/api/sync/snapshot", readManifest, signal),
    snapshotPage({ table, limit, asOf, after }, signal) {
      const query = new URLSearchParams({ table, limit: String(limit), asOf: String(asOf) });
      if (after !== undefined && after !== null) query.set("after", after);
      return get(`/api/sync/snapshot?${query}`, readSnapshotPage, signal);
    },
    async push(body, signal) {
      const path = "/api/sync/push";
      return readPushAnswer(path, await send({ method: "POST", path, body: JSON.stringify(body), signal }));
    },
    pull: (since, limit, signal) =>
      get(`/api/sync/pull?${new URLSearchParams({ since: String(since), limit: String(limit) })}`, readPullAnswer, signal, true),
  };
}
