import { startHarness, type Harness } from "@wendrilo/cloud-double/testing";
import { afterAll, beforeAll, vi } from "vitest";
import type { StorageLike } from "./storage";

// An in-memory stand-in for local or session storage.
export class MemoryStorage implements StorageLike {
  readonly items = new Map<string, string>();
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.items.set(key, value);
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
}

// Storage that refuses every access, as a browser with storage blocked does.
export const blockedStorage: StorageLike = {
  getItem: () => {
    throw new Error("blocked");
  },
  setItem: () => {
    throw new Error("blocked");
  },
  removeItem: () => {
    throw new Error("blocked");
  },
};

// One seeded cloud stand-in for a test file, with the client's base URL pointed at it.
export function cloudDoubleForFile(): () => Harness {
  let harness: Harness | undefined;
  beforeAll(async () => {
    harness = await startHarness();
    vi.stubEnv("VITE_WENDRILO_CLOUD_ORIGIN", harness.cloud.origin);
  });
  afterAll(async () => {
    vi.unstubAllEnvs();
    await harness?.cloud.close();
  });
  return () => harness!;
}
