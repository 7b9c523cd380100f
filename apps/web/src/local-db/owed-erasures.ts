// Shops whose database this device must still erase. The list lives in local
// storage so it survives reloads; when storage is blocked it is kept for this
// page only, and every open waits until the list is empty.
const OWED_KEY = "wendrilo.replica.erase-owed.v1";

export type StorageSource = () => Pick<Storage, "getItem" | "setItem" | "removeItem">;

export function createOwedErasures(storage: StorageSource) {
  const pageOnly = new Set<string>();

  const readStored = (): string[] => {
    const raw = storage().getItem(OWED_KEY);
    if (raw === null) return [];
    let value: unknown;
    try {
      value = JSON.parse(raw);
    } catch {
      return [];
    }
    return Array.isArray(value) ? value.filter((id): id is string => typeof id === "string") : [];
  };

  const writeStored = (ids: string[]) => {
    if (ids.length === 0) storage().removeItem(OWED_KEY);
    else storage().setItem(OWED_KEY, JSON.stringify(ids));
  };

  return {
    record(id: string): void {
      try {
        const ids = readStored();
        if (!ids.includes(id)) writeStored([...ids, id]);
      } catch {
        pageOnly.add(id);
        console.warn(
          "[wendrilo] replica erase: could not record the owed erase of a shop on this device (browser storage is unavailable); it is kept for this page only.",
        );
      }
    },
    clear(id: string): void {
      pageOnly.delete(id);
      try {
        const ids = readStored();
        if (ids.includes(id)) writeStored(ids.filter((owed) => owed !== id));
      } catch {
        // Nothing was stored where storage cannot be read.
      }
    },
    list(): string[] {
      let stored: string[] = [];
      try {
        stored = readStored();
      } catch {
        // Blocked storage holds nothing; the page's own list still counts.
      }
      return [...new Set([...stored, ...pageOnly])];
    },
  };
}

export type OwedErasures = ReturnType<typeof createOwedErasures>;
