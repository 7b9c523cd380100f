// @vitest-environment happy-dom
// The search box asks the database once the typing pauses, with the latest text only.
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { StatementDriver } from "../local-db/statement-driver";
import { ReplicaDoors, replicaDoorsReady } from "../testing/replica-doors";
import { searchPasses } from "./search-text";
import { insert, SHOP, shopDatabase } from "./testing/shop-database";
import { SEARCH_PAUSE_MS, useProductSearch } from "./use-product-search";

const ready = await replicaDoorsReady();

describe.skipIf(!ready)("the search box", () => {
  let replicas: ReplicaDoors;
  let db: StatementDriver;
  const asked: unknown[] = [];
  beforeAll(async () => {
    replicas = new ReplicaDoors();
    const real = await shopDatabase(replicas);
    await insert(real, "products", [{ uid: "tea", name_ar: "شاي" }, { uid: "rice", name_ar: "أرز" }]);
    db = {
      exec: (sql) => real.exec(sql),
      run: (sql, params) => real.run(sql, params),
      get: (sql, params) => real.get(sql, params),
      all: (sql, params) => {
        // The searched text is the one parameter that is neither the shop nor a LIKE pattern.
        asked.push(params?.find((p) => typeof p === "string" && p !== SHOP && !p.startsWith("%")));
        return real.all(sql, params);
      },
      transaction: (fn) => real.transaction(fn),
    };
  });
  afterAll(() => replicas.close());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("waits for the pause and searches the last text typed", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const search = renderHook(({ text }) => useProductSearch(db, SHOP, text), { initialProps: { text: "ح" } });
    search.rerender({ text: "حل" });
    act(() => vi.advanceTimersByTime(SEARCH_PAUSE_MS - 1));
    search.rerender({ text: "شاي" });
    act(() => vi.advanceTimersByTime(SEARCH_PAUSE_MS - 1));
    expect(asked).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    vi.useRealTimers();
    await waitFor(() => expect(search.result.current.hits.map((hit) => hit.product.uid)).toEqual(["tea"]));
    expect(new Set(asked)).toEqual(new Set(searchPasses("شاي")));
  });
});
