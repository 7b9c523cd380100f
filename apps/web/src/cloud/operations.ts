import type { ZodType } from "zod";
import type { RequestCore } from "./core";
import { ApiError } from "./errors";

// One operation of the cloud API as data: the facade binds these to the request core, and the
// same records tell a test which method, path and bearer each operation uses.
type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

/** Query keys of a GET with their defaults; null is an optional key sent only when given. */
export type QueryDefaults = Record<string, string | number | null>;
type QueryInput<Q> = { [K in keyof Q]?: string | number };

/** One string argument per "{x}" of the path, in order. */
type Params<P extends string> = P extends `${string}{x}${infer Rest}` ? [string, ...Params<Rest>] : [];

interface Declared<M, P extends string, T> {
  method: Method;
  path: P;
  auth: boolean;
  answer: (module: M) => ZodType<T>;
}
interface GetOp<M, P extends string, T> extends Declared<M, P, T> {
  kind: "get";
}
interface FindOp<M, P extends string, T, Q extends QueryDefaults> extends Declared<M, P, T> {
  kind: "find";
  query: Q;
}
interface SendOp<M, P extends string, T> extends Declared<M, P, T> {
  kind: "send";
}
type AnyOp<M> = GetOp<M, string, unknown> | FindOp<M, string, unknown, QueryDefaults> | SendOp<M, string, unknown>;

export interface OperationInfo {
  method: Method;
  path: string;
  auth: boolean;
}

type Bound<S> =
  S extends FindOp<never, infer P, infer T, infer Q>
    ? (...args: [...Params<P>, query?: QueryInput<Q>, signal?: AbortSignal]) => Promise<T>
    : S extends GetOp<never, infer P, infer T>
      ? (...args: [...Params<P>, signal?: AbortSignal]) => Promise<T>
      : S extends SendOp<never, infer P, infer T>
        ? (...args: [...Params<P>, body?: unknown, signal?: AbortSignal]) => Promise<T>
        : never;

export type Area<S> = { [K in keyof S]: Bound<S[K]> & OperationInfo };

interface Options {
  /** False for the few calls made before anyone has signed in. */
  auth?: boolean;
}

function builders<M>() {
  return {
    get: <P extends string, T>(path: P, answer: (m: M) => ZodType<T>, options: Options = {}): GetOp<M, P, T> => ({
      kind: "get",
      method: "GET",
      path,
      answer,
      auth: options.auth ?? true,
    }),
    find: <P extends string, T, Q extends QueryDefaults>(path: P, answer: (m: M) => ZodType<T>, query: Q): FindOp<M, P, T, Q> => ({
      kind: "find",
      method: "GET",
      path,
      answer,
      auth: true,
      query,
    }),
    send: <P extends string, T>(method: Exclude<Method, "GET">, path: P, answer: (m: M) => ZodType<T>, options: Options = {}): SendOp<M, P, T> => ({
      kind: "send",
      method,
      path,
      answer,
      auth: options.auth ?? true,
    }),
  };
}

/** An operation written by hand, carrying the same description as the bound ones. */
export function described<F extends (...args: never[]) => unknown>(operation: F, info: OperationInfo): F & OperationInfo {
  return Object.assign(operation, info);
}

/**
 * The path with each "{x}" replaced by its argument as one URL component. An empty, "." or ".."
 * argument is refused: URL parsing would fold it (encoded or not) into another route's path.
 */
export function fillPath(path: string, params: readonly unknown[]): string {
  const pieces = path.split("{x}");
  return pieces.reduce((out, piece, i) => {
    const param = params[i - 1];
    if (typeof param !== "string" || param === "" || param === "." || param === "..") {
      throw new ApiError("invalid_path_parameter", `path parameter ${i} of ${path} is not usable: ${JSON.stringify(param)}`);
    }
    return out + encodeURIComponent(param) + piece;
  });
}

/** Only the declared keys are sent: the given value, else the default; nulls stay off. */
export function withQuery(path: string, declared: QueryDefaults, given: Record<string, unknown> | undefined): string {
  const search = new URLSearchParams();
  for (const [key, fallback] of Object.entries(declared)) {
    const value = given?.[key] ?? fallback;
    if (value !== null && value !== undefined) search.set(key, String(value));
  }
  const text = search.toString();
  return text ? `${path}?${text}` : path;
}

/**
 * Binds one area's operations. `load` gives the module holding the answer schemas: a lazily
 * loaded area passes a loader that imports it on first use.
 */
export function bindArea<M, S extends Record<string, AnyOp<M>>>(
  core: RequestCore,
  load: () => Promise<M>,
  declare: (op: ReturnType<typeof builders<M>>) => S,
): Area<S> {
  const bound: Record<string, unknown> = {};
  for (const [name, op] of Object.entries(declare(builders<M>()))) {
    const count = op.path.split("{x}").length - 1;
    const operation = async (...args: unknown[]) => {
      const path = fillPath(op.path, args.slice(0, count));
      const [payload, signal] = args.slice(count) as [unknown, AbortSignal | undefined];
      const schema = op.answer(await load());
      if (op.kind === "send") return core.request({ method: op.method, path, body: payload, auth: op.auth, schema, signal });
      const full = op.kind === "find" ? withQuery(path, op.query, payload as Record<string, unknown> | undefined) : path;
      const getSignal = op.kind === "find" ? signal : (payload as AbortSignal | undefined);
      return core.request({ method: "GET", path: full, auth: op.auth, schema, signal: getSignal });
    };
    bound[name] = described(operation, { method: op.method, path: op.path, auth: op.auth });
  }
  return bound as Area<S>;
}
