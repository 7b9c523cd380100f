// React access to the signed-in shop's database.
import { useEffect, useState } from "react";
import type { ShopRepository } from "./repository/shop-repository";
import type { ReplicaHandle, ShopReplicas } from "./shop-replicas";
import type { ReplicaStorage } from "./storage-mode";

export interface ReplicaHandleState {
  handle: ReplicaHandle | null;
  ready: boolean;
  error: unknown;
}

const WAITING: ReplicaHandleState = { handle: null, ready: false, error: null };

/** Opens the given shop's database (closing every other shop's) and follows it while the shop stays signed in. */
export function useReplicaHandle(shopId: string | null, deviceId: string | null, replicas: ShopReplicas): ReplicaHandleState {
  const [state, setState] = useState<ReplicaHandleState>(WAITING);
  useEffect(() => {
    setState(WAITING);
    if (!shopId || !deviceId) return;
    let current = true;
    replicas.switchToShop(shopId, deviceId).then(
      (handle) => current && setState({ handle, ready: true, error: null }),
      (error: unknown) => current && setState({ handle: null, ready: false, error }),
    );
    return () => {
      current = false;
    };
  }, [shopId, deviceId, replicas]);
  return state;
}

export interface ReplicaState {
  repo: ShopRepository | null;
  ready: boolean;
  error: unknown;
}

/** The signed-in shop's repository, once its database is open and prepared. */
export function useReplica(shopId: string | null, deviceId: string | null, replicas: ShopReplicas): ReplicaState {
  const { handle, ready, error } = useReplicaHandle(shopId, deviceId, replicas);
  return { repo: handle?.repo ?? null, ready, error };
}

const NO_STORAGE: ReplicaStorage = { mode: "unknown", attempts: [] };

export const useReplicaStorage = (handle: ReplicaHandle | null): ReplicaStorage => handle?.storage ?? NO_STORAGE;
