// A screen controller's state outside React: read it, replace parts of it, and tell whoever listens.
import { logWarning } from "./log";
export interface ObservableState<S> {
  get(): S;
  set(patch: Partial<S>): void;
  subscribe(listener: () => void): () => void;
  /** After this nothing changes and nobody is told. */
  dispose(): void;
}

export function observableState<S>(initial: S): ObservableState<S> {
  let state = initial;
  let disposed = false;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(patch) {
      if (disposed) return;
      state = { ...state, ...patch };
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    dispose() {
      disposed = true;
      listeners.clear();
    },
  };
}

export interface WriteSteps<M> {
  /** What the screen says when the write throws; a known refusal may be told apart by `explain`. */
  readonly failed: M;
  readonly explain?: (error: unknown) => M | null;
  /** Whether the message says something was written (sync is then told). */
  readonly wrote: (message: M) => boolean;
  readonly onLocalChange?: () => void;
  /** Reads the screen's lists again; runs after every write, whatever its outcome. */
  readonly refresh: () => Promise<void>;
  /** Names the write in the log line of a failure. */
  readonly what: string;
}

/**
 * Runs one write at a time over a state with busy and message: the answer becomes the message once the
 * lists have been read again. A write asked for while another runs is answered `failed` and not run.
 */
export async function runWrite<S extends { busy: boolean; message: M | null }, M>(
  state: ObservableState<S>,
  steps: WriteSteps<M>,
  write: () => Promise<M>,
): Promise<M> {
  if (state.get().busy) return steps.failed;
  state.set({ busy: true, message: null } as Partial<S>);
  let message: M;
  try {
    message = await write();
  } catch (error) {
    const known = steps.explain?.(error) ?? null;
    if (known === null) logWarning(`${steps.what} failed`, error);
    message = known ?? steps.failed;
  }
  if (steps.wrote(message)) steps.onLocalChange?.();
  await steps.refresh();
  state.set({ busy: false, message } as Partial<S>);
  return message;
}
