import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    // Many suites drive real processes (the native harness, the cloud stand-in); under a busy machine
    // their round trips outlast the default five seconds without anything being wrong.
    testTimeout: 30_000,
    hookTimeout: 30_000,
    setupFiles: ["src/testing/async-waits.ts"],
  },
});
