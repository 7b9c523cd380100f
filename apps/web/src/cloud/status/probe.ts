import { cloudBaseUrl } from "../base-url";
import type { FetchLike } from "../core";

const PERIOD_MS = 60_000;
const TIMEOUT_MS = 8000;

type Listening = Pick<EventTarget, "addEventListener" | "removeEventListener">;

/** What the probe watches: the page's visibility, the connection, and the network. */
export interface ProbeSurroundings {
  page: Listening & { readonly visibilityState: DocumentVisibilityState };
  connection: Listening;
  online(): boolean;
  fetch: FetchLike;
}

const browserSurroundings = (): ProbeSurroundings => ({
  page: document,
  connection: window,
  online: () => navigator.onLine,
  fetch: (input, init) => fetch(input, init),
});

export interface StatusProbeOptions {
  baseUrl?: string;
  // The status answer, or null when the banner should clear (the browser went offline).
  onAnswer: (answer: unknown) => void;
  surroundings?: ProbeSurroundings;
}

// Asks the service's status page while the page is visible and online: once now,
// then a minute after each answer. One probe at a time: waking it while a probe is
// out leaves the next to that probe. Returns the function that stops it.
export function startStatusProbe({ baseUrl = cloudBaseUrl(), onAnswer, surroundings }: StatusProbeOptions): () => void {
  const { page, connection, online, fetch } = surroundings ?? browserSurroundings();
  let timer: ReturnType<typeof setTimeout> | undefined;
  let probing = false;
  let stopped = false;
  const active = () => !stopped && page.visibilityState === "visible" && online();

  async function probe(): Promise<void> {
    clearTimeout(timer);
    if (probing || !active()) return;
    probing = true;
    try {
      const response = await fetch(`${baseUrl}/api/status`, {
        headers: { accept: "application/json" },
        credentials: "omit",
        signal: AbortSignal.timeout(TIMEOUT_MS),
      });
      if (response.ok && active()) onAnswer(await response.json());
    } catch {
      // An unreachable status page says nothing about incidents; keep what is shown.
    } finally {
      probing = false;
    }
    if (active()) timer = setTimeout(() => void probe(), PERIOD_MS);
  }

  const wake = () => void probe();
  const offline = () => {
    clearTimeout(timer);
    onAnswer(null);
  };
  const visibility = () => (page.visibilityState === "visible" ? wake() : clearTimeout(timer));
  connection.addEventListener("online", wake);
  connection.addEventListener("offline", offline);
  page.addEventListener("visibilitychange", visibility);
  wake();
  return () => {
    stopped = true;
    clearTimeout(timer);
    connection.removeEventListener("online", wake);
    connection.removeEventListener("offline", offline);
    page.removeEventListener("visibilitychange", visibility);
  };
}
