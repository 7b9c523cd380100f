import { execFileSync } from "node:child_process";
import { createHmac } from "node:crypto";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { IDBFactory } from "fake-indexeddb";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createDesktopCommands } from "../../platform/desktop/commands";
import { createInvokeCommand } from "../../platform/desktop/invoke-command";
import { Doors, doorsPath } from "../../testing/doors";
import { toBase64, utf8 } from "./bytes";
import { createDesktopDeviceKeys } from "./desktop-device-keys";
import { associatedData } from "./sealed-form";
import { deriveOfflineVerifier, verifyOfflineSecret } from "./verifier";
import { createWebDeviceKeys } from "./web-device-keys";

const hex = (bytes: Uint8Array) => Buffer.from(bytes).toString("hex");
const SALT = Uint8Array.from({ length: 16 }, (_, i) => i * 7);
const PEPPER_KEY = Buffer.alloc(32, 0x5a);
const nodePepper = async (digest: Uint8Array) => new Uint8Array(createHmac("sha256", PEPPER_KEY).update(digest).digest());

function opensslVerifier(secret: string, salt: Uint8Array): string {
  const kdf = execFileSync("openssl", [
    "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt", `pass:${secret}`,
    "-kdfopt", `hexsalt:${hex(salt)}`, "-kdfopt", "iter:600000", "-binary", "PBKDF2",
  ]);
  const dir = mkdtempSync(join(tmpdir(), "wendrilo-kdf-"));
  try {
    writeFileSync(join(dir, "digest"), kdf);
    return execFileSync("openssl", [
      "mac", "-digest", "SHA256", "-macopt", `hexkey:${PEPPER_KEY.toString("hex")}`, "-in", join(dir, "digest"), "HMAC",
    ]).toString().trim().toLowerCase();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

describe("offline verifier", () => {
  it.each(["2468", "كلمة-سر-١٢٣"])("equals PBKDF2 then the pepper's HMAC as openssl computes them (%s)", async (secret) => {
    const verifier = await deriveOfflineVerifier(secret, SALT, { pepper: nodePepper });
    expect(hex(verifier)).toBe(opensslVerifier(secret, SALT));
  });

  it("verifies the right secret only, and refuses malformed stored values without deriving", async () => {
    const verifier = await deriveOfflineVerifier("2468", SALT, { iterations: 1000, pepper: nodePepper });
    const cases: Array<[string, Parameters<typeof verifyOfflineSecret>[0], boolean]> = [
      ["right secret", { secret: "2468", salt: SALT, verifier, iterations: 1000, pepper: nodePepper }, true],
      ["wrong secret", { secret: "2469", salt: SALT, verifier, iterations: 1000, pepper: nodePepper }, false],
      ["no pepper", { secret: "2468", salt: SALT, verifier, iterations: 1000 }, false],
      ["short verifier", { secret: "2468", salt: SALT, verifier: verifier.subarray(0, 31), iterations: 1000, pepper: nodePepper }, false],
      ["empty salt", { secret: "2468", salt: new Uint8Array(), verifier, iterations: 1000, pepper: nodePepper }, false],
    ];
    for (const [name, input, expected] of cases) expect([name, await verifyOfflineSecret(input)]).toEqual([name, expected]);
  });

  it.each([0, -1, 1.5, Number.NaN])("refuses %s iterations", async (iterations) => {
    await expect(deriveOfflineVerifier("2468", SALT, { iterations })).rejects.toThrow(
      `refusing to derive an offline verifier with ${iterations} iterations`,
    );
  });
});

describe("web device keys", () => {
  it("seal to version 01, plaintext + 29 bytes, and open only with the same associated data", async () => {
    const keys = await createWebDeviceKeys({ indexedDB: new IDBFactory() });
    const plain = utf8('{"v":1}');
    const data = associatedData("shop-1", "staff-1");
    const sealed = await keys.seal(plain, data);
    expect(sealed.length).toBe(plain.length + 29);
    expect(sealed[0]).toBe(1);
    expect(await keys.unseal(sealed, data)).toEqual(plain);
    const hostile: Array<[string, Uint8Array, Uint8Array]> = [
      ["another shop", sealed, associatedData("shop-2", "staff-1")],
      ["another staff member", sealed, associatedData("shop-1", "staff-2")],
      ["13 bytes", sealed.subarray(0, 13), data],
      ["version 02", Uint8Array.from([2, ...sealed.subarray(1)]), data],
      ["flipped tag", Uint8Array.from(sealed, (b, i) => (i === sealed.length - 1 ? b ^ 1 : b)), data],
      ["empty", new Uint8Array(), data],
    ];
    for (const [name, bytes, ad] of hostile) expect([name, await keys.unseal(bytes, ad)]).toEqual([name, null]);
  });

  it("keep one pair per device: a second start opens what the first sealed and peppers the same", async () => {
    const indexedDB = new IDBFactory();
    const first = await createWebDeviceKeys({ indexedDB });
    const second = await createWebDeviceKeys({ indexedDB });
    const data = associatedData("shop", "__device__");
    expect(await second.unseal(await first.seal(utf8("x"), data), data)).toEqual(utf8("x"));
    const digest = new Uint8Array(32).fill(3);
    expect(await second.pepper(digest)).toEqual(await first.pepper(digest));
    const other = await createWebDeviceKeys({ indexedDB: new IDBFactory() });
    expect(await other.unseal(await first.seal(utf8("x"), data), data)).toBeNull();
  });

  it("audit every export and wrap as refused", async () => {
    const audit = await (await createWebDeviceKeys({ indexedDB: new IDBFactory() })).audit();
    expect(audit).toMatchObject({ custody: "webcrypto", leakedFormats: [], wrapRefused: true, nonExportable: true });
    expect(audit.refusedFormats).toEqual(["AES-GCM:raw", "AES-GCM:jwk", "AES-GCM:pkcs8", "HMAC:raw", "HMAC:jwk", "HMAC:pkcs8"]);
  });

  it("fail with the storage text where there is no IndexedDB", async () => {
    const saved = globalThis.indexedDB;
    Reflect.deleteProperty(globalThis, "indexedDB");
    try {
      await expect(createWebDeviceKeys()).rejects.toThrow(/^IndexedDB is unavailable in this runtime/);
    } finally {
      if (saved) globalThis.indexedDB = saved;
    }
  });
});

describe.runIf(existsSync(doorsPath))("desktop device keys", () => {
  const home = mkdtempSync(join(tmpdir(), "wendrilo-pepper-"));
  const calls: Array<{ command: string; args: unknown }> = [];
  let doors: Doors;
  const commands = createDesktopCommands(
    createInvokeCommand(async (command, args) => {
      calls.push({ command, args });
      return doors.invoke(command, args as Record<string, unknown>);
    }),
  );

  beforeAll(() => {
    const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_STATE_HOME: join(home, "state"), XDG_CONFIG_HOME: join(home, "config") };
    doors = new Doors(env);
  });
  afterAll(async () => {
    await doors.close();
    rmSync(home, { recursive: true, force: true });
  });

  it("pepper through the native command with the offline key id, matching its own answer", async () => {
    const keys = createDesktopDeviceKeys(await createWebDeviceKeys({ indexedDB: new IDBFactory() }), commands.devicePepperMac);
    const digest = Uint8Array.from({ length: 32 }, (_, i) => 255 - i);
    const mac = await keys.pepper(digest);
    expect(calls.at(-1)).toEqual({ command: "wendrilo_device_pepper_mac", args: { keyId: "offline-pepper", digest: Array.from(digest) } });
    const direct = await doors.invoke("wendrilo_device_pepper_mac", { keyId: "offline-pepper", digest: Array.from(digest) });
    expect(Array.from(mac)).toEqual(direct);
    expect(mac.length).toBe(32);
  });

  it("seal with the desktop suffix: web and desktop forms never open each other", async () => {
    const web = await createWebDeviceKeys({ indexedDB: new IDBFactory() });
    const desktop = createDesktopDeviceKeys(web, commands.devicePepperMac);
    const data = associatedData("shop", "staff");
    const plain = utf8("record");
    const sealed = await desktop.seal(plain, data);
    expect(sealed.length).toBe(plain.length + 29);
    expect(await desktop.unseal(sealed, data)).toEqual(plain);
    expect(await web.unseal(sealed, data)).toBeNull();
    expect(await desktop.unseal(await web.seal(plain, data), data)).toBeNull();
    expect(await desktop.audit()).toMatchObject({ custody: "native", nonExportable: true });
    expect(toBase64(sealed)).not.toContain(toBase64(plain));
  });
});
