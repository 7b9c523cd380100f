import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startHarness, type Harness } from "./test-client.js";

const release = (version: string, anyVersion?: boolean) => ({
  version,
  notes: "n",
  pub_date: "2025-01-01T00:00:00Z",
  platforms: { "linux-x86_64": { signature: "c2ln", url: "http://127.0.0.1/downloads/a" } },
  ...(anyVersion === undefined ? {} : { anyVersion }),
});

describe("the update endpoint", () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
  });
  afterAll(() => h.cloud.close());

  it.each([
    // [offered, running, anyVersion, status]
    ["1.5.0", "1.4.0", undefined, 200],
    ["1.4.0", "1.4.0", undefined, 204],
    ["1.3.9", "1.4.0", undefined, 204],
    ["1.3.9", "1.4.0", true, 200],
  ] as const)("offers %s to a till on %s (any version: %s) with %i", async (offered, running, anyVersion, status) => {
    await h.call("PUT", "/__double/release", { body: { release: release(offered, anyVersion) } });
    const answer = await h.call("GET", `/api/update/linux/x86_64/${running}`);
    expect(answer.status).toBe(status);
    if (status === 200) expect(answer.body).toEqual(release(offered));
  });

  it("answers 204 for a platform the release has no build for", async () => {
    await h.call("PUT", "/__double/release", { body: { release: release("9.0.0") } });
    expect((await h.call("GET", "/api/update/windows/x86_64/1.0.0")).status).toBe(204);
  });

  it("serves an uploaded download byte for byte, with its length", async () => {
    const bytes = Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0, 255, 10, 13]);
    await h.call("PUT", "/__double/downloads/pkg", { body: { base64: bytes.toString("base64") } });
    const res = await fetch(`${h.cloud.origin}/downloads/pkg`);
    expect(res.headers.get("content-length")).toBe(String(bytes.length));
    expect(Buffer.from(await res.arrayBuffer())).toEqual(bytes);
    expect((await fetch(`${h.cloud.origin}/downloads/other`)).status).toBe(404);
  });
});
