import { startCloudDouble, type CloudDouble } from "./server.js";
import type { DemoFacts } from "./demo-seed.js";

// A freshly seeded stand-in on a port chosen by the system, with a plain JSON caller.
export interface Harness {
  cloud: CloudDouble;
  demo: DemoFacts;
  call(method: string, path: string, options?: { token?: string; body?: unknown; headers?: Record<string, string> }): Promise<{ status: number; body: any }>;
  tokenFor(dev: string, claims?: Record<string, unknown>): Promise<string>;
  // A fresh demo world: new shop, staff and ids, empty request log.
  reset(): Promise<void>;
}

export async function startHarness(): Promise<Harness> {
  const cloud = await startCloudDouble({ seed: "demo" });
  const call: Harness["call"] = async (method, path, options = {}) => {
    const headers: Record<string, string> = { ...options.headers };
    if (options.token) headers.authorization = `Bearer ${options.token}`;
    if (options.body !== undefined) headers["content-type"] = "application/json";
    const res = await fetch(cloud.origin + path, {
      method,
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
    });
    const text = await res.text();
    let body: unknown = text;
    try {
      body = text ? JSON.parse(text) : null;
    } catch {
      // kept as text
    }
    return { status: res.status, body };
  };
  const harness: Harness = {
    cloud,
    demo: cloud.demo!,
    call,
    async tokenFor(dev, claims = {}) {
      const { owner, tenantUid } = harness.demo;
      const minted = await call("POST", "/__double/tokens", { body: { sub: owner.uid, ten: tenantUid, dev, ...claims } });
      return minted.body.accessToken as string;
    },
    async reset() {
      harness.demo = (await call("POST", "/__double/reset", { body: { seed: "demo" } })).body.demo as DemoFacts;
    },
  };
  return harness;
}
