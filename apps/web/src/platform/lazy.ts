// Loads a module on first use. Concurrent first calls share one load; a failed load is forgotten,
// so the next call tries again.
export function lazily<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | undefined;
  return () =>
    (pending ??= load().catch((error: unknown) => {
      pending = undefined;
      throw error;
    }));
}
