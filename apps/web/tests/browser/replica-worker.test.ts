// The browser driver in Chromium: SQLite's WebAssembly build in a module worker
// on the origin-private file system, against built files served on 127.0.0.1.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { workerOptions } from "../../vite/worker-options";
import { launchChromium } from "./chromium";
import { serveStatic } from "./static-server";

const pageRoot = fileURLToPath(new URL("./replica-page", import.meta.url));

describe("the browser replica worker", () => {
  const outDir = mkdtempSync(join(tmpdir(), "wendrilo-replica-page-"));
  let server: Awaited<ReturnType<typeof serveStatic>>;
  let browser: Awaited<ReturnType<typeof launchChromium>>;

  beforeAll(async () => {
    // A page of its own that hands the driver to the test, built as the app builds its worker.
    await build({ configFile: false, root: pageRoot, logLevel: "error", worker: workerOptions, build: { outDir, emptyOutDir: true } });
    server = await serveStatic(outDir);
    browser = await launchChromium();
  }, 120_000);

  afterAll(async () => {
    await browser?.close();
    await server?.close();
    rmSync(outDir, { recursive: true, force: true });
  });

  async function openPage(): Promise<Page> {
    const page = await browser.context.newPage();
    await page.goto(`${server.origin}/`);
    await page.waitForFunction(() => "replicaPageReady" in globalThis);
    return page;
  }

  /** Opens the shop database in the page, keeping the driver there for later steps. */
  const openDriver = (page: Page) =>
    page.evaluate(async () => {
      const scope = globalThis as unknown as Record<string, any>;
      scope.driver = await scope.createWorkerSqliteDriver("wendrilo-shop-1.sqlite3");
      return { persistence: scope.driver.persistence, attempts: scope.driver.persistenceAttempts };
    });

  const inPage = <T>(page: Page, script: string) =>
    page.evaluate(`(async (driver) => { ${script} })(globalThis.driver)`) as Promise<T>;

  it("keeps the database in the access-handle pool across a reload, refuses a second tab, and erases it", async () => {
    const first = await openPage();
    expect(await openDriver(first)).toEqual({ persistence: "sahpool", attempts: [] });
    await inPage(
      first,
      `await driver.exec('CREATE TABLE "t" ("n" INTEGER, "b" BLOB)');
       await driver.transaction((tx) => tx.run('INSERT INTO "t" VALUES (?, ?)', [7, new Uint8Array([1, 2])]));`,
    );

    await first.reload();
    await first.waitForFunction(() => "replicaPageReady" in globalThis);
    expect((await openDriver(first)).persistence).toBe("sahpool");
    expect(await inPage(first, `return driver.all('SELECT * FROM "t"')`)).toEqual([{ n: 7, b: [1, 2] }]);

    const second = await openPage();
    const refused = await openDriver(second);
    expect(refused.persistence).toBe("memory");
    expect(refused.attempts.map((a: { backend: string; cause: string }) => [a.backend, a.cause])).toEqual([
      ["sahpool", "anotherTab"],
      ["opfs", "notIsolated"],
    ]);
    expect(refused.attempts[0].reason).toContain(`the replica storage pool ".wendrilo-replica" is already in use`);
    expect(await inPage(second, `return driver.destroy().then(() => "erased", (e) => e.message)`)).toMatch(/it was NOT erased$/);
    await second.close();

    expect(await inPage(first, `await driver.destroy(); return driver.exec("SELECT 1").catch((e) => e.name)`)).toBe(
      "DriverDestroyedError",
    );
    expect((await openDriver(first)).persistence).toBe("sahpool");
    expect(await inPage(first, `return driver.all("SELECT name FROM sqlite_master")`)).toEqual([]);
  }, 60_000);
});
