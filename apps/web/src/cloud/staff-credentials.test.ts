import { describe, expect, it } from "vitest";
import { createApiClient } from "./client";
import { cloudDoubleForFile } from "./testing";

describe("setting a staff PIN through the cloud client", () => {
  const h = cloudDoubleForFile();

  it("sends the change with the given staff session, and passes the stand-in's refusal on", async () => {
    const token = await h().tokenFor("01J00000000000000000000AAA");
    const seen: Array<string | null> = [];
    let signedIn: string | null = "the-signed-in-attestation";
    const client = createApiClient({
      baseUrl: h().cloud.origin,
      getTokens: () => ({ accessToken: token, refreshToken: "r", expiresIn: 900 }),
      getStaffSession: () => signedIn,
      fetch: (input, init) => {
        seen.push(new Headers(init.headers).get("x-wendrilo-staff-session"));
        return globalThis.fetch(input, init);
      },
    });
    const cashier = h().demo.staff.find((s) => s.role === "cashier")!;
    await expect(client.staffAuth.credentials({ staffUid: cashier.uid, method: "pin", secret: "12" }, null)).rejects.toMatchObject({
      status: 400,
      code: "pin_too_short",
    });
    expect(seen).toEqual([null]);
    await client.staffAuth.credentials({ staffUid: cashier.uid, method: "pin", secret: "86420" }, null);
    signedIn = null;
    const signIn = await client.staffAuth.login({ staffUid: cashier.uid, pin: "86420" }).catch((e: unknown) => e);
    expect(signIn).toMatchObject({ staffUid: cashier.uid, pinBelowMinimum: false });
  });
});
