import { defineConfig } from "vitest/config";

// Two suites in one run: the unit suite, then Chromium driving the built boot page, service worker and screens
// (npm run build first). Only the chosen one runs with --project unit or --project browser.
export default defineConfig({
  test: {
    projects: [
      {
        test: {
          name: "unit",
          include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
          environment: "node",
          // Many suites drive real processes (the native harness, the cloud stand-in); under a busy machine
          // their round trips outlast the default five seconds without anything being wrong.
          testTimeout: 30_000,
          hookTimeout: 30_000,
          setupFiles: ["src/testing/async-waits.ts"],
        },
      },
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
