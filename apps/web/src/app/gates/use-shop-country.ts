import { useCallback, useEffect, useState } from "react";
import type { ApiClient } from "../../cloud/client";
import { readShopFacts, refreshShopFacts, SHOP_FACTS_KEY } from "../../cloud/shop-facts";
import type { StorageLike } from "../../cloud/storage";

export type CountryState = "known" | "asking" | "unreachable";

// Whether the device knows the signed-in shop's country; asks the server when it does not.
export function useShopCountry(client: ApiClient, store: StorageLike | null, tenantId: string | null): { state: CountryState; retry: () => void } {
  const known = () => tenantId === null || readShopFacts(store, tenantId) !== null;
  const [state, setState] = useState<CountryState>(() => (known() ? "known" : "asking"));
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (known()) return setState("known");
    let live = true;
    setState("asking");
    refreshShopFacts(client, store, tenantId).then(
      () => live && setState(known() ? "known" : "unreachable"),
      () => live && setState("unreachable"),
    );
    const onStorage = (event: StorageEvent) => {
      if (event.key === SHOP_FACTS_KEY && known()) setState("known");
    };
    window.addEventListener("storage", onStorage);
    return () => {
      live = false;
      window.removeEventListener("storage", onStorage);
    };
    // Asked again for another shop, or when "Try again" is pressed.
  }, [client, store, tenantId, attempt]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { state, retry };
}
