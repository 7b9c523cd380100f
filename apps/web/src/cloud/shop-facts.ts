import type { ApiClient } from "./client";
import type { Me } from "./schemas";
import { readJson, writeJson, type StorageLike } from "./storage";

export const SHOP_FACTS_KEY = "wendrilo.tenant.facts.v1";

export interface ShopFacts {
  country: "EG" | "SA";
  name: string;
  businessType: string | null;
}

function validFacts(value: unknown): value is ShopFacts {
  if (typeof value !== "object" || value === null) return false;
  const { name, country } = value as Record<string, unknown>;
  return typeof name === "string" && (country === "EG" || country === "SA");
}

function allFacts(store: StorageLike | null): Record<string, unknown> {
  const value = readJson(store, SHOP_FACTS_KEY);
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

export function readShopFacts(store: StorageLike | null, tenantUid: string): ShopFacts | null {
  const entry = allFacts(store)[tenantUid];
  return validFacts(entry) ? entry : null;
}

export function shopFactsFromMe(me: Me, tenantUid: string): ShopFacts | null {
  const tenant = me.memberships.find((m) => m.tenantUid === tenantUid)?.tenant;
  const facts = tenant && { country: tenant.country, name: tenant.name, businessType: tenant.businessType };
  return validFacts(facts) ? facts : null;
}

// Rewrites the entry only when something changed, so other windows are not woken for nothing.
export function storeShopFacts(store: StorageLike | null, tenantUid: string, facts: ShopFacts): boolean {
  const old = readShopFacts(store, tenantUid);
  if (old && old.country === facts.country && old.name === facts.name && old.businessType === facts.businessType) return false;
  writeJson(store, SHOP_FACTS_KEY, { ...allFacts(store), [tenantUid]: facts });
  return true;
}

export async function refreshShopFacts(client: ApiClient, store: StorageLike | null, tenantUid: string | null): Promise<Me> {
  const me = await client.auth.me();
  const facts = tenantUid ? shopFactsFromMe(me, tenantUid) : null;
  if (tenantUid && facts) storeShopFacts(store, tenantUid, facts);
  return me;
}
