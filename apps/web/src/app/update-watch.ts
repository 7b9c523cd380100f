const CHECK_EVERY_MS = 1_800_000;
// A new worker that takes over this soon after start replaces the old build at once; later, the
// screens only offer the reload, so a till is never reloaded in the middle of a sale.
const RELOAD_WINDOW_MS = 20_000;

interface WorkerContainer extends EventTarget {
  readonly controller: unknown;
  getRegistration(): Promise<{ update(): Promise<unknown> } | undefined>;
}

interface WatchedDocument extends EventTarget {
  readonly visibilityState: string;
}

export interface UpdateWatchOptions {
  container: WorkerContainer;
  document: WatchedDocument;
  reload: () => void;
  now?: () => number;
}

export interface UpdateWatch {
  readonly updateReady: boolean;
  onUpdateReady(listener: () => void): () => void;
  stop(): void;
}

export function startUpdateWatch(options: UpdateWatchOptions): UpdateWatch {
  const { container, document, reload } = options;
  const now = options.now ?? Date.now;
  const startedAt = now();
  let hadController = container.controller != null;
  let updateReady = false;
  const listeners = new Set<() => void>();

  const check = () => {
    container
      .getRegistration()
      .then((registration) => registration?.update())
      .catch(() => {});
  };
  const onVisibility = () => {
    if (document.visibilityState === "visible") check();
  };
  const onControllerChange = () => {
    if (!hadController) {
      hadController = true;
      return;
    }
    if (now() - startedAt <= RELOAD_WINDOW_MS) {
      reload();
      return;
    }
    if (updateReady) return;
    updateReady = true;
    for (const listener of listeners) listener();
  };

  check();
  const interval = setInterval(check, CHECK_EVERY_MS);
  document.addEventListener("visibilitychange", onVisibility);
  container.addEventListener("controllerchange", onControllerChange);

  return {
    get updateReady() {
      return updateReady;
    },
    onUpdateReady(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    stop() {
      clearInterval(interval);
      document.removeEventListener("visibilitychange", onVisibility);
      container.removeEventListener("controllerchange", onControllerChange);
    },
  };
}
