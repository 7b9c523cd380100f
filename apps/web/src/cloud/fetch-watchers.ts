import type { FetchLike } from "./core";

export function withHeader(inner: FetchLike, name: string, value: () => string): FetchLike {
  return (input, init) => {
    const text = value();
    if (!text) return inner(input, init);
    const headers = new Headers(init.headers);
    headers.set(name, text);
    return inner(input, { ...init, headers });
  };
}

// Reads a copy of answers with the given status, so the caller still gets the body;
// bodies that are not JSON are passed by.
export function watchMessage(inner: FetchLike, status: number, message: string, act: () => void): FetchLike {
  return async (input, init) => {
    const response = await inner(input, init);
    if (response.status === status) {
      try {
        const body: unknown = JSON.parse(await response.clone().text());
        if (typeof body === "object" && body !== null && (body as Record<string, unknown>).message === message) act();
      } catch {
        // Not JSON: nothing to act on.
      }
    }
    return response;
  };
}
