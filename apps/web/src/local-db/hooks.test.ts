// @vitest-environment happy-dom
import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useReplicaHandle } from "./hooks";
import type { ReplicaHandle, ShopReplicas } from "./shop-replicas";

function deferredReplicas() {
  const waiting = new Map<string, { resolve: (h: ReplicaHandle) => void; reject: (e: unknown) => void }>();
  const replicas = {
    switchToShop: (shopId: string) =>
      new Promise<ReplicaHandle>((resolve, reject) => waiting.set(shopId, { resolve, reject })),
  } as unknown as ShopReplicas;
  const handle = (shop: string) => ({ opened: { tenantTag: shop } }) as unknown as ReplicaHandle;
  return { replicas, waiting, handle };
}

describe("useReplicaHandle", () => {
  it("follows the signed-in shop and ignores a slower answer for the shop signed out of", async () => {
    const { replicas, waiting, handle } = deferredReplicas();
    const { result, rerender } = renderHook(({ shop }) => useReplicaHandle(shop, "dev-1", replicas), {
      initialProps: { shop: "a" as string | null },
    });
    expect(result.current).toEqual({ handle: null, ready: false, error: null });
    rerender({ shop: "b" });
    await act(async () => waiting.get("b")!.resolve(handle("b")));
    await act(async () => waiting.get("a")!.resolve(handle("a")));
    expect(result.current).toEqual({ handle: handle("b"), ready: true, error: null });

    rerender({ shop: null });
    expect(result.current).toEqual({ handle: null, ready: false, error: null });
  });

  it("reports a failed open", async () => {
    const { replicas, waiting } = deferredReplicas();
    const { result } = renderHook(() => useReplicaHandle("a", "dev-1", replicas));
    const failure = new Error("replica is bound to tenant t1");
    await act(async () => waiting.get("a")!.reject(failure));
    await waitFor(() => expect(result.current.error).toBe(failure));
    expect(result.current.ready).toBe(false);
  });
});
