import { readdirSync, readFileSync } from "node:fs";
import { defineConfig } from "vitest/config";

const UNIT_FILES = ["src/**/*.test.ts", "src/**/*.test.tsx"];
// A file that replaces a module for itself (vi.mock, vi.doMock) leaves the replacement in its worker's module
// registry: such files each get fresh modules. The others share their worker's modules, which spares every file
// loading React, the schema and the bridge again (about 40% of the suite's processor time).
const REPLACES_MODULES = /\bvi\.(?:do)?[mM]ock\(/;
const replacingModules = readdirSync(new URL("src", import.meta.url), { recursive: true, encoding: "utf8" })
  .filter((file) => /\.test\.tsx?$/.test(file))
  .map((file) => `src/${file}`)
  .filter((file) => REPLACES_MODULES.test(readFileSync(new URL(file, import.meta.url), "utf8")));
const unitProject = {
  environment: "node" as const,
  // Many suites drive real processes (the native harness, the cloud stand-in); under a busy machine
  // their round trips outlast the default five seconds without anything being wrong.
  testTimeout: 30_000,
  hookTimeout: 30_000,
  setupFiles: ["src/testing/async-waits.ts", "src/testing/file-boundary.ts"],
};

// Two suites in one run: the unit suite (two projects, see above), then Chromium driving the built boot page,
// service worker and screens (npm run build first). Only the chosen ones run with --project 'unit*' or browser.
export default defineConfig({
  test: {
    projects: [
      { test: { ...unitProject, name: "unit", include: UNIT_FILES, exclude: replacingModules, isolate: false } },
      { test: { ...unitProject, name: "unit-isolated", include: replacingModules } },
      {
        test: {
          name: "browser",
          include: ["tests/browser/**/*.test.ts"],
          environment: "node",
          globalSetup: ["tests/browser/require-build.ts"],
          testTimeout: 60_000,
          hookTimeout: 60_000,
          // Each file drives a Chromium of its own: two at a time, so that a page's waits are not spent queueing
          // for the processor on a machine busy with the other suites.
          maxWorkers: 2,
          sequence: { groupOrder: 1 },
        },
      },
    ],
  },
});
