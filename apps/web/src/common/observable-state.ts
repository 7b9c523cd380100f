// A screen controller's state outside React: read it, replace parts of it, and tell whoever listens.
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
