import { cloudBaseUrl } from "../base-url";

const PERIOD_MS = 60_000;
const TIMEOUT_MS = 8000;

export interface StatusProbeOptions {
  baseUrl?: string;
  // The status answer, or null when the banner should clear (the browser went offline).
  onAnswer: (answer: unknown) => void;
}

// Asks the service's status page while the page is visible and online: once now,
// then a minute after each answer. Returns the function that stops it.
export function startStatusProbe({ baseUrl = cloudBaseUrl(), onAnswer }: StatusProbeOptions): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  const active = () => !stopped && document.visibilityState === "visible" && navigator.onLine;

  async function probe(): Promise<void> {
    clearTimeout(timer);
    if (!active()) return;
    try {
      const response = await fetch(`${baseUrl}/api/status`, {
        headers: { accept: "application/json" },
        credentials: "omit",
        signal: AbortSignal.timeout(TIMEOUT_MS),
      });
      if (response.ok && active()) onAnswer(await response.json());
    } catch {
      // An unreachable status page says nothing about incidents; keep what is shown.
    }
    if (active()) timer = setTimeout(() => void probe(), PERIOD_MS);
  }

  const wake = () => void probe();
  const offline = () => {
    clearTimeout(timer);
    onAnswer(null);
  };
  const visibility = () => (document.visibilityState === "visible" ? wake() : clearTimeout(timer));
  window.addEventListener("online", wake);
  window.addEventListener("offline", offline);
  document.addEventListener("visibilitychange", visibility);
  wake();
  return () => {
    stopped = true;
    clearTimeout(timer);
    window.removeEventListener("online", wake);
    window.removeEventListener("offline", offline);
    document.removeEventListener("visibilitychange", visibility);
  };
}
