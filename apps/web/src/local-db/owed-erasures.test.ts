import { describe, expect, it, vi } from "vitest";
import { MemoryStorage } from "../testing/memory-storage";
import { createOwedErasures } from "./owed-erasures";

const KEY = "wendrilo.replica.erase-owed.v1";

describe("owed erasures", () => {
  it.each([
    [null, []],
    ["{not json", []],
    [`"shop-1"`, []],
    [`{"0":"shop-1"}`, []],
    [`[1, "shop-1", null, "shop-2"]`, ["shop-1", "shop-2"]],
  ])("reads the stored value %j as %j", (stored, owed) => {
    const storage = new MemoryStorage();
    if (stored !== null) storage.items.set(KEY, stored);
    expect(createOwedErasures(() => storage).list()).toEqual(owed);
  });

  it("removes the key once the last owed id is cleared", () => {
    const storage = new MemoryStorage();
    const owed = createOwedErasures(() => storage);
    owed.record("a");
    owed.record("b");
    owed.record("a");
    expect(storage.items.get(KEY)).toBe(`["a","b"]`);
    owed.clear("a");
    owed.clear("b");
    expect(storage.items.has(KEY)).toBe(false);
  });

  it("keeps an owed id for this page when storage is blocked, and still sees the stored ones", () => {
    const storage = new MemoryStorage();
    storage.items.set(KEY, `["stored"]`);
    const owed = createOwedErasures(() => storage);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    storage.blocked = true;
    owed.record("page");
    expect(warn).toHaveBeenCalledWith(
      "[wendrilo] replica erase: could not record the owed erase of a shop on this device (browser storage is unavailable); it is kept for this page only.",
    );
    storage.blocked = false;
    expect(owed.list()).toEqual(["stored", "page"]);
    owed.clear("page");
    expect(owed.list()).toEqual(["stored"]);
    warn.mockRestore();
  });
});
