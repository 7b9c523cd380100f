// The shop's roster: who works when in each branch, kept as one JSON document in store_settings
// under "staff.roster" so that it syncs like any setting; sync joins two tills' copies branch by branch.
import { z } from "zod";

export const ROSTER_KEY = "staff.roster";
export const WEEK_DAYS = ["sat", "sun", "mon", "tue", "wed", "thu", "fri"] as const;
export type WeekDay = (typeof WEEK_DAYS)[number];

/** Minutes since midnight written "HH:MM"; "24:00" closes a day at midnight. */
const TIME = /^(?:[01]\d|2[0-3]):[0-5]\d$|^24:00$/;
export const MAX_ENTRIES = 2000;
const MAX_BRANCHES = 200;

const entry = z.object({
  day: z.enum(WEEK_DAYS),
  staffUid: z.string().min(1).max(64),
  start: z.string().regex(TIME),
  end: z.string().regex(TIME),
});

const document = z.object({
  version: z.literal(1),
  branches: z.record(z.string().min(1).max(64), z.array(entry).max(MAX_ENTRIES)),
  // When each branch's week was saved: two tills that save different branches' weeks keep both.
  saved: z.record(z.string().min(1).max(64), z.string().max(40)).optional(),
});

export type RosterEntry = z.infer<typeof entry>;
export type RosterDocument = z.infer<typeof document>;

export const EMPTY_ROSTER: RosterDocument = { version: 1, branches: {} };

export const minutesOf = (time: string): number => Number(time.slice(0, 2)) * 60 + Number(time.slice(3, 5));
export const timeOf = (minutes: number): string =>
  `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;

/** A shift runs past midnight when it ends at or before its start; a zero-length one is no shift. */
export const validEntry = (e: RosterEntry): boolean => entry.safeParse(e).success && e.start !== e.end;

/** The stored document, or null when the text is not one (a malformed roster is shown as such, never guessed at). */
export function readRoster(text: string | undefined): RosterDocument | null {
  if (text === undefined) return EMPTY_ROSTER;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  const parsed = document.safeParse(value);
  if (!parsed.success || Object.keys(parsed.data.branches).length > MAX_BRANCHES) return null;
  return Object.values(parsed.data.branches).every((list) => list.every(validEntry)) ? parsed.data : null;
}

/** The document's text, entries of each branch in day order then by start time. */
export function writeRoster(roster: RosterDocument): string {
  const order = (e: RosterEntry) => WEEK_DAYS.indexOf(e.day) * 10_000 + minutesOf(e.start);
  const branches: Record<string, RosterEntry[]> = {};
  for (const [branch, list] of Object.entries(roster.branches)) branches[branch] = [...list].sort((a, b) => order(a) - order(b));
  return JSON.stringify({ version: 1, branches, ...(roster.saved ? { saved: roster.saved } : {}) });
}
