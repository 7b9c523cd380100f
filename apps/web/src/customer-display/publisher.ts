// Publishing the display's content on the page's broadcast channel: sent when it changes, and re-sent
// as a heartbeat so the display can tell a live till from a closed one.
import { CHANNEL_NAME, type CustomerDisplayContent, type CustomerDisplayMessage } from "./message";

export const HEARTBEAT_MS = 3000;

export interface DisplayChannel {
  postMessage(message: unknown): void;
  close(): void;
}

export interface PublisherOptions {
  /** Opens the channel; none or a throw turns publishing off for good. */
  readonly open: () => DisplayChannel | null;
  readonly now: () => number;
  readonly heartbeatMs?: number;
  readonly timers?: Pick<typeof globalThis, "setInterval" | "clearInterval">;
}

export interface CustomerDisplayPublisher {
  publish(content: CustomerDisplayContent): void;
  close(): void;
}

export const openBroadcastChannel = (): DisplayChannel | null =>
  typeof BroadcastChannel === "function" ? new BroadcastChannel(CHANNEL_NAME) : null;

export function createCustomerDisplayPublisher(options: PublisherOptions): CustomerDisplayPublisher {
  const timers = options.timers ?? globalThis;
  let seq = Math.max(0, Math.floor(options.now()));
  let channel: DisplayChannel | null = null;
  let off = false;
  let timer: ReturnType<typeof setInterval> | null = null;
  let last: CustomerDisplayContent | null = null;
  let lastSent: string | null = null;

  const send = (content: CustomerDisplayContent) => {
    if (!channel) return;
    const message: CustomerDisplayMessage = { ...content, seq: seq++, sentAt: Math.floor(options.now()) };
    try {
      channel.postMessage(message);
    } catch {
      // A display that cannot hear this one shows its stale view; the till sells on.
    }
  };

  const close = () => {
    off = true;
    if (timer !== null) timers.clearInterval(timer);
    timer = null;
    try {
      channel?.close();
    } catch {
      // Already closed.
    }
    channel = null;
    last = null;
  };

  return {
    publish(content) {
      if (off) return;
      if (!channel) {
        try {
          channel = options.open();
        } catch {
          channel = null;
        }
        if (!channel) {
          close();
          return;
        }
        timer = timers.setInterval(() => last && send(last), options.heartbeatMs ?? HEARTBEAT_MS);
      }
      last = content;
      const text = JSON.stringify(content);
      if (text !== lastSent) {
        lastSent = text;
        send(content);
      }
    },
    close,
  };
}
