import { describe, expect, it } from "vitest";
import { retryDelay } from "./backoff";

describe("the retry delay", () => {
  it.each([
    [1, 0, 500],
    [1, 0.999999, 1000],
    [2, 0.5, 1500],
    [6, 0, 16_000],
    [7, 1, 60_000],
    [30, 0, 30_000],
  ])("after %s failures with random %s is %s ms", (attempt, random, delay) => {
    expect(retryDelay(attempt, random)).toBe(delay);
  });
});
