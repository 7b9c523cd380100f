// Turning the three setup answers, typed or spoken, into a week: which days and hours the shop is
// open, how many shifts a day and when they change, and who works each shift.
import { WEEK_DAYS, timeOf, type RosterEntry, type WeekDay } from "./roster-document";

export interface OpeningHours {
  readonly days: readonly WeekDay[];
  readonly open: number;
  readonly close: number;
}

// Day names in English (any prefix of three letters or more) and Arabic, with or without the article.
const ARABIC_DAYS: Record<string, WeekDay> = {
  سبت: "sat",
  احد: "sun",
  أحد: "sun",
  اثنين: "mon",
  إثنين: "mon",
  ثلاثاء: "tue",
  اربعاء: "wed",
  أربعاء: "wed",
  خميس: "thu",
  جمعة: "fri",
  جمعه: "fri",
};
const ENGLISH_DAYS: Record<string, WeekDay> = { sat: "sat", sun: "sun", mon: "mon", tue: "tue", wed: "wed", thu: "thu", fri: "fri" };
const EVERY_DAY = /\b(every ?day|daily|all week)\b|كل (?:يوم|الأيام)|يومي[اًا]?/i;
const RANGE = /^(?:[-–—~]|to|till|until|through|إلى|الى|لـ?|حتى)$/i;

const COUNT_WORDS: Record<string, number> = {
  one: 1,
  two: 2,
  three: 3,
  four: 4,
  واحدة: 1,
  واحده: 1,
  وردية: 1,
  اثنتان: 2,
  اثنين: 2,
  ورديتين: 2,
  ورديتان: 2,
  ثلاث: 3,
  ثلاثة: 3,
  اربع: 4,
  أربع: 4,
};

/** Arabic-Indic and Persian digits as Latin ones. */
function latinDigits(text: string): string {
  return text.replace(/[٠-٩]/g, (d) => String(d.charCodeAt(0) - 0x0660)).replace(/[۰-۹]/g, (d) => String(d.charCodeAt(0) - 0x06f0));
}

function dayOf(word: string): WeekDay | null {
  const bare = word.toLowerCase().replace(/^(ال|و)+/, "");
  if (ARABIC_DAYS[bare]) return ARABIC_DAYS[bare];
  return bare.length >= 3 ? (ENGLISH_DAYS[bare.slice(0, 3)] ?? null) : null;
}

const tokens = (text: string) => latinDigits(text).split(/([-–—~]|\s+|,|،)/).map((t) => t.trim()).filter((t) => t !== "" && t !== "," && t !== "،");

// Words after an hour that say which half of the day it is in, as people write them in English and
// Arabic (Gulf and Egyptian speech included). Longer forms come first so "مساءً" is not read as "م".
const MORNING = ["in the morning", "morning", "a\\.m\\.?", "am", "صباحاً", "صباحًا", "صباحا", "الصباح", "الصبح", "صباح", "صبحا", "ص"];
const AFTERNOON = ["in the afternoon", "afternoon", "in the evening", "evening", "p\\.m\\.?", "pm", "مساءً", "مساءا", "مساء", "المساء", "العصر", "عصرا", "الظهر", "ظهرا", "ظهرًا", "م"];
const NIGHT = ["at night", "night", "بالليل", "الليل", "ليلاً", "ليلًا", "ليلا", "في الليل"];
const HOUR = new RegExp(
  `(\\d{1,2})(?::(\\d{2}))?\\s*(?:(${MORNING.join("|")})|(${AFTERNOON.join("|")})|(${NIGHT.join("|")}))?(?![\\p{L}\\d])`,
  "giu",
);

interface TimeOfDay {
  readonly minutes: number;
  /** Whether a word said the half of the day. */
  readonly marked: boolean;
}

/** Times of day in the text: "9", "9:30", "4pm", "23", "9 الصبح", "11 بالليل". */
function timesIn(text: string): TimeOfDay[] {
  const found: TimeOfDay[] = [];
  for (const match of latinDigits(text).matchAll(HOUR)) {
    let hour = Number(match[1]);
    const minute = match[2] === undefined ? 0 : Number(match[2]);
    const [morning, afternoon, night] = [match[3], match[4], match[5]];
    if (afternoon !== undefined && hour < 12) hour += 12;
    if (morning !== undefined && hour === 12) hour = 0;
    // "12 at night" is midnight and "2 at night" the small hours; "11 at night" is 23:00.
    if (night !== undefined) hour = hour === 12 ? 0 : hour <= 4 ? hour : hour < 12 ? hour + 12 : hour;
    if (hour > 24 || minute > 59 || (hour === 24 && minute > 0)) continue;
    found.push({ minutes: hour * 60 + minute, marked: morning !== undefined || afternoon !== undefined || night !== undefined });
  }
  return found;
}

const HALF_DAY = 12 * 60;
/** The shortest day that reads an unmarked closing hour as the afternoon's: "9 to 5" is 09:00–17:00. */
const SHORTEST_AFTERNOON_DAY = 6 * 60;

/**
 * An unmarked closing hour before the opening is the afternoon's when that makes a working day ("9 to 5"),
 * and past midnight otherwise ("10 to 2" is a late night).
 */
function closingOf(open: TimeOfDay, close: TimeOfDay): number {
  const afternoon = close.minutes + HALF_DAY;
  const reads = !close.marked && close.minutes < open.minutes && close.minutes < HALF_DAY && afternoon - open.minutes >= SHORTEST_AFTERNOON_DAY;
  return reads ? afternoon : close.minutes;
}

/** "Sat–Thu 9–23", "السبت إلى الخميس من 9 إلى 23", "every day 8am-10pm"; null when days or hours are missing. */
export function readOpeningHours(text: string): OpeningHours | null {
  if (text.length > 500) return null;
  let days: WeekDay[] = [];
  if (EVERY_DAY.test(text)) days = [...WEEK_DAYS];
  else {
    const words = tokens(text);
    for (let i = 0; i < words.length; i++) {
      const day = dayOf(words[i]!);
      if (!day) continue;
      const last = days[days.length - 1];
      const joined = i >= 2 && RANGE.test(words[i - 1]!) && last !== undefined && dayOf(words[i - 2]!) === last;
      if (joined) {
        for (let step = (WEEK_DAYS.indexOf(last) + 1) % 7; WEEK_DAYS[step] !== day; step = (step + 1) % 7) days.push(WEEK_DAYS[step]!);
      }
      days.push(day);
    }
  }
  const times = timesIn(text);
  if (days.length === 0 || times.length < 2) return null;
  const open = times[0]!.minutes;
  const close = closingOf(times[0]!, times[1]!);
  if (open === close) return null;
  return { days: WEEK_DAYS.filter((d) => days.includes(d)), open, close };
}

/** The hours where shifts change: "two, changing at 16", "3 shifts", "ورديتين تتغير الساعة 4 م"; null when unreadable. */
export function readShiftChanges(text: string, hours: OpeningHours): number[] | null {
  if (text.length > 500) return null;
  const words = latinDigits(text).toLowerCase().split(/[\s,،.]+/);
  const named = words.map((w) => COUNT_WORDS[w.replace(/^و/, "")] ?? COUNT_WORDS[w]).find((n) => n !== undefined);
  let times = timesIn(text).map((time) => time.minutes);
  let count = named;
  if (count === undefined) {
    if (times.length === 0) return null;
    count = Math.round(times[0]! / 60);
    times = times.slice(1);
  }
  if (!Number.isInteger(count) || count < 1 || count > 6) return null;
  const span = (hours.close - hours.open + 1440) % 1440;
  const offset = (time: number) => (time - hours.open + 1440) % 1440;
  if (times.length === 0) {
    // Even shifts, changing on the hour.
    return Array.from({ length: count - 1 }, (_, i) => (hours.open + Math.round((span * (i + 1)) / count / 60) * 60) % 1440);
  }
  if (times.length !== count - 1) return null;
  const inside = times.every((time, i) => offset(time) > 0 && offset(time) < span && (i === 0 || offset(time) > offset(times[i - 1]!)));
  return inside ? times : null;
}

/** The names in an answer: separated by commas, "and", "و" or new lines. */
export function readNames(text: string): string[] {
  return text
    .slice(0, 2000)
    .split(/\s*(?:,|،|\n|\band\b|\s+و)\s*/i)
    .map((name) => name.trim())
    .filter((name) => name !== "")
    .slice(0, 50);
}

export interface StaffName {
  readonly uid: string;
  readonly name: string;
}

export interface SetupWeek {
  readonly entries: readonly RosterEntry[];
  /** Names that match no staff member. */
  readonly unknown: readonly string[];
}

const fold = (name: string) => name.trim().toLowerCase().replace(/\s+/g, " ");

/**
 * The week: on each open day, shift i (from the opening or a change to the next change or the close)
 * goes to the names i, i + count, ... in the order they were given.
 */
export function buildWeek(hours: OpeningHours, changes: readonly number[], names: readonly string[], staff: readonly StaffName[]): SetupWeek {
  const unknown: string[] = [];
  const people: StaffName[] = [];
  for (const name of names) {
    const match = staff.find((s) => fold(s.name) === fold(name));
    if (match) people.push(match);
    else unknown.push(name);
  }
  const bounds = [hours.open, ...changes, hours.close];
  const count = bounds.length - 1;
  const entries: RosterEntry[] = [];
  for (const day of hours.days) {
    people.forEach((person, index) => {
      const shift = index % count;
      entries.push({ day, staffUid: person.uid, start: timeOf(bounds[shift]!), end: timeOf(bounds[shift + 1] === 0 && shift + 1 === count ? 1440 : bounds[shift + 1]!) });
    });
  }
  return { entries, unknown };
}

