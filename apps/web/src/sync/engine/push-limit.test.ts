import { describe, expect, it } from "vitest";
import { BAD_FORGOTTEN_AFTER_MS, freshPushLimit, nextBatchSize, noteAcceptedSize, noteRefusedSize } from "./push-limit";

const T = 1_000_000;

describe("the push batch size", () => {
  it.each([
    // good, bad, next size
    [null, null, 200],
    [null, 200, 100],
    [null, 3, 1],
    [null, 1, 1],
    [100, 200, 150],
    [100, 150, 125],
    [100, 101, 100],
    [7, 8, 7],
  ])("with good %s and bad %s is %s", (good, bad, size) => {
    expect(nextBatchSize({ good, bad, badAt: T }, T)).toBe(size);
  });

  it("tries the full size again an hour after the last refusal", () => {
    const limit = { good: 100, bad: 150, badAt: T };
    expect(nextBatchSize(limit, T + BAD_FORGOTTEN_AFTER_MS - 1)).toBe(125);
    expect(nextBatchSize(limit, T + BAD_FORGOTTEN_AFTER_MS)).toBe(200);
  });

  it("halves on each whole refusal of 200, down to one", () => {
    const limit = freshPushLimit();
    const sizes: number[] = [];
    for (let size = nextBatchSize(limit, T); sizes.length < 10; size = nextBatchSize(limit, T)) {
      sizes.push(size);
      if (size === 1) break;
      noteRefusedSize(limit, size, T);
    }
    expect(sizes).toEqual([200, 100, 50, 25, 12, 6, 3, 1]);
  });

  it("narrows after a good batch of the same size instead of offering it again", () => {
    const limit = freshPushLimit();
    noteAcceptedSize(limit, 200);
    noteRefusedSize(limit, 200, T);
    expect(nextBatchSize(limit, T)).toBe(100);
  });

  it("keeps a smaller good size when a larger batch is refused", () => {
    const limit = { good: 100, bad: 200, badAt: T };
    noteRefusedSize(limit, 150, T);
    expect(limit).toEqual({ good: 100, bad: 150, badAt: T });
    expect(nextBatchSize(limit, T)).toBe(125);
  });
});
