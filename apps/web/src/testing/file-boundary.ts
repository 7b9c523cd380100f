// Test files share their worker's modules (see vitest.config.ts): whatever a file changed of the process's
// clock or globals ends with it, so the next file starts as in a fresh process.
import { afterAll, vi } from "vitest";

afterAll(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});
