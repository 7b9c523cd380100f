import { describe, expect, it } from "vitest";
import { readRoster, writeRoster } from "./roster-document";
import { buildWeek, readNames, readOpeningHours, readShiftChanges } from "./roster-setup";

const SIX_DAYS = ["sat", "sun", "mon", "tue", "wed", "thu"];

describe("reading the setup answers", () => {
  it.each([
    ["Sat–Thu 9–23", SIX_DAYS, 540, 1380],
    ["sat - thu 9:30 to 11pm", SIX_DAYS, 570, 1380],
    ["من السبت إلى الخميس من ٩ إلى ٢٣", SIX_DAYS, 540, 1380],
    ["Thu-Sat 10-2", ["sat", "thu", "fri"], 600, 120],
    ["every day 8am-10pm", ["sat", "sun", "mon", "tue", "wed", "thu", "fri"], 480, 1320],
    ["Mon, Wed 9-17", ["mon", "wed"], 540, 1020],
    ["Sat-Thu 9 to 5", SIX_DAYS, 540, 1020],
    ["every day 8 to 4", ["sat", "sun", "mon", "tue", "wed", "thu", "fri"], 480, 960],
    ["Sat-Thu 9 in the morning till 11 at night", SIX_DAYS, 540, 1380],
    ["Sat-Thu 4 p.m. to 2 at night", SIX_DAYS, 960, 120],
    ["من السبت إلى الخميس من 9 الصبح … 11 بالليل", SIX_DAYS, 540, 1380],
    ["السبت - الخميس ٩ صباحاً إلى ١٢ بالليل", SIX_DAYS, 540, 0],
    ["كل يوم من 10 صباحا حتى 10 مساءً", ["sat", "sun", "mon", "tue", "wed", "thu", "fri"], 600, 1320],
    ["الجمعة من 4 العصر إلى 11 ليلا", ["fri"], 960, 1380],
    ["السبت من 9 ص حتى 5", ["sat"], 540, 1020],
  ])("%s", (text, days, open, close) => {
    expect(readOpeningHours(text)).toEqual({ days, open, close });
  });

  it.each(["Sat-Thu", "9-23", "", "Sat 9-9", "x".repeat(600)])("%j is not an answer", (text) => {
    expect(readOpeningHours(text)).toBeNull();
  });

  const hours = { days: ["sat"] as const, open: 540, close: 1380 };
  it.each([
    ["two, changing at 16", [960]],
    ["ورديتين تتغير الساعة 4 م", [960]],
    ["3 shifts", [840, 1080]],
    ["one", []],
    ["three changing at 13 and 18", [780, 1080]],
  ])("shifts: %s", (text, changes) => {
    expect(readShiftChanges(text, hours)).toEqual(changes);
  });

  it.each(["two, changing at 8", "two changing at 12 and 13", "nine", "three changing at 18 and 13", "none"])("shifts: %j is refused", (text) => {
    expect(readShiftChanges(text, hours)).toBeNull();
  });

  it("splits names on commas, and, و", () => {
    expect(readNames("Ahmed, Sara and Omar")).toEqual(["Ahmed", "Sara", "Omar"]);
    expect(readNames("أحمد و سارة")).toEqual(["أحمد", "سارة"]);
  });
});

describe("the week from the answers", () => {
  const staff = [
    { uid: "s-ahmed", name: "Ahmed Ali" },
    { uid: "s-sara", name: "Sara" },
  ];

  it("Sat–Thu 9–23, two shifts changing at 16, two people: the first opens, the second closes, Friday off", () => {
    const hours = readOpeningHours("Sat–Thu 9–23")!;
    const week = buildWeek(hours, readShiftChanges("two, changing at 16", hours)!, readNames("ahmed ali, Sara, Nobody"), staff);
    expect(week.unknown).toEqual(["Nobody"]);
    expect(week.entries).toHaveLength(12);
    expect(week.entries.filter((e) => e.day === "thu")).toEqual([
      { day: "thu", staffUid: "s-ahmed", start: "09:00", end: "16:00" },
      { day: "thu", staffUid: "s-sara", start: "16:00", end: "23:00" },
    ]);
    expect(week.entries.some((e) => e.day === "fri")).toBe(false);
  });

  it("a shift that closes at midnight ends at 24:00 and the document reads back", () => {
    const week = buildWeek({ days: ["fri"], open: 960, close: 0 }, [], ["Sara"], staff);
    expect(week.entries).toEqual([{ day: "fri", staffUid: "s-sara", start: "16:00", end: "24:00" }]);
    const text = writeRoster({ version: 1, branches: { b1: [...week.entries] } });
    expect(readRoster(text)).toEqual({ version: 1, branches: { b1: week.entries } });
  });

  it.each([
    ["not JSON", "{"],
    ["another version", JSON.stringify({ version: 2, branches: {} })],
    ["a bad time", JSON.stringify({ version: 1, branches: { b: [{ day: "sat", staffUid: "s", start: "9", end: "10:00" }] } })],
    ["an empty shift", JSON.stringify({ version: 1, branches: { b: [{ day: "sat", staffUid: "s", start: "10:00", end: "10:00" }] } })],
    ["an unknown day", JSON.stringify({ version: 1, branches: { b: [{ day: "xyz", staffUid: "s", start: "09:00", end: "10:00" }] } })],
    ["deep nesting", "[".repeat(5000) + "]".repeat(5000)],
  ])("a stored roster with %s reads as malformed", (_, text) => {
    expect(readRoster(text)).toBeNull();
  });
});
