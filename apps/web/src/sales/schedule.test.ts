import { describe, expect, it } from "vitest";
import { boundDay, ended, notStarted } from "./schedule";

// Moments written with the till's own clock: the same case means the same local hour in every time zone.
const at = (month: number, day: number, hour: number, minute = 0) => new Date(2026, month - 1, day, hour, minute);

describe("an offer running from 1 to 31 May, on the till's own calendar", () => {
  const stored: [string, string, string][] = [
    ["as the offers screen keeps days", "2026-05-01", "2026-05-31"],
    ["as earlier versions stamped the same days", "2026-05-01T00:00:00.000Z", "2026-05-31T23:59:59.999Z"],
    ["stamped by another tool without fractions", "2026-05-01T00:00:00Z", "2026-05-31T23:59:59Z"],
  ];
  it.each(stored)("runs %s", (_, startsAt, endsAt) => {
    const runs = (now: Date) => !notStarted(startsAt, now) && !ended(endsAt, now);
    expect([at(4, 30, 23, 30), at(5, 1, 0, 30), at(5, 31, 23, 30), at(6, 1, 0, 30)].map(runs)).toEqual([false, true, true, false]);
    expect([boundDay(startsAt, "start"), boundDay(endsAt, "end")]).toEqual(["2026-05-01", "2026-05-31"]);
  });

  it("reads any other stamp as the moment it names", () => {
    const startsAt = "2026-05-01T12:00:00.000Z";
    expect(notStarted(startsAt, new Date(Date.parse(startsAt) - 1))).toBe(true);
    expect(notStarted(startsAt, new Date(startsAt))).toBe(false);
    expect(ended("2026-05-31T00:00:00.000Z", new Date("2026-05-31T00:00:00.001Z"))).toBe(true);
  });

  it.each(["2026-02-30", "2026-13-01", "yesterday", "2026-05-01T25:00:00Z", "9".repeat(10_000), ""])(
    "never lets a damaged bound %# run the offer",
    (bad) => {
      expect(notStarted(bad, at(5, 2, 12))).toBe(true);
      expect(ended(bad, at(5, 2, 12))).toBe(true);
      expect(boundDay(bad, "start")).toBe("");
    },
  );
});
