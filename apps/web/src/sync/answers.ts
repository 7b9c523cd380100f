// Readers of the sync answers: each checks the shape it relies on and throws
// SyncContractError naming the request path and the first problem found. A body that holds none of the
// answer's members (a gateway's page, an empty body, {}) is no answer of the sync service at all.
import { SyncContractError } from "./errors";
import { isPlainObject, isSyncAction, type PulledEvent, type Rejection } from "./events";

export interface PushAnswer {
  applied: number;
  duplicates: string[];
  latestVersion: number;
  rejected: Rejection[];
}

export interface PullAnswer {
  events: PulledEvent[];
  latestVersion: number;
  hasMore: boolean;
  resyncRequired: boolean;
}

export interface Manifest {
  version: number;
  tables: { table: string; rows: number }[];
}

export interface SnapshotPage {
  version: number;
  table: string;
  rows: Record<string, unknown>[];
  hasMore: boolean;
  nextAfter: string | null;
}

type Fields = Record<string, unknown>;

const isVersion = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;
const isName = (value: unknown): value is string => typeof value === "string" && value !== "";
const textOr = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);

class Reader {
  constructor(private readonly path: string) {}

  fail(problem: string, foreign = false): never {
    throw new SyncContractError(this.path, problem, foreign);
  }

  /** The answer's members, when the body holds any of those it must. */
  answer(body: unknown, members: readonly string[]): Fields {
    if (!isPlainObject(body)) return this.fail("expected an object body", true);
    return members.some((member) => member in body) ? body : this.fail(`expected any of ${members.map((m) => `\`${m}\``).join(", ")}`, true);
  }

  array(value: unknown, name: string): unknown[] {
    return Array.isArray(value) ? value : this.fail(`\`${name}\` must be an array`);
  }

  wholeNumber(value: unknown, name: string): number {
    return isVersion(value) ? value : this.fail(`\`${name}\` must be a non-negative safe integer`);
  }

  name(value: unknown, name: string): string {
    return isName(value) ? value : this.fail(`\`${name}\` must be a non-empty string`);
  }
}

/**
 * A push answer's rejection of a named event. One without a reason still refuses
 * that event: dropping it would count the event as accepted and lose it unseen.
 */
function pushRejection(entry: unknown): Rejection | null {
  if (!isPlainObject(entry) || !isName(entry.eventId)) return null;
  return rejectionOf(entry, entry.eventId, isName(entry.reason) ? entry.reason : "rejected");
}

/** A refusal's rejection; one without a reason is dropped, one without an eventId names none. */
export function refusalRejection(entry: unknown): Rejection | null {
  if (!isPlainObject(entry) || !isName(entry.reason)) return null;
  return rejectionOf(entry, isName(entry.eventId) ? entry.eventId : null, entry.reason);
}

const rejectionOf = (entry: Fields, eventId: string | null, reason: string): Rejection => ({
  eventId,
  tableName: textOr(entry.tableName, "?"),
  action: textOr(entry.action, "?"),
  rowUid: textOr(entry.rowUid, "?"),
  reason,
});

const present = <T>(value: T | null): value is T => value !== null;

/**
 * Only a push answer settles outbox rows: a gateway's page, {} or an empty body
 * must never count as the cloud having taken a sale. "applied", "duplicates"
 * and "latestVersion" are required, "rejected" is an array when present.
 */
export function readPushAnswer(path: string, body: unknown): PushAnswer {
  const read = new Reader(path);
  const fields = read.answer(body, ["applied", "duplicates", "latestVersion"]);
  return {
    applied: read.wholeNumber(fields.applied, "applied"),
    duplicates: read.array(fields.duplicates, "duplicates").filter((d): d is string => typeof d === "string"),
    latestVersion: read.wholeNumber(fields.latestVersion, "latestVersion"),
    rejected: fields.rejected === undefined ? [] : read.array(fields.rejected, "rejected").map(pushRejection).filter(present),
  };
}

function pulledEvent(read: Reader, entry: unknown): PulledEvent {
  const fields = isPlainObject(entry) ? entry : {};
  const eventId = read.name(fields.eventId, "events[].eventId");
  const version = read.wholeNumber(fields.version, "events[].version");
  const tableName = read.name(fields.tableName, "events[].tableName");
  const action = fields.action;
  if (!isSyncAction(action)) read.fail(`unknown action \`${String(action)}\``);
  return {
    eventId,
    version,
    deviceUid: textOr(fields.deviceUid, ""),
    tableName,
    action,
    rowUid: read.name(fields.rowUid, "events[].rowUid"),
    payload: isPlainObject(fields.payload) ? fields.payload : {},
    createdAt: textOr(fields.createdAt, ""),
  };
}

export function readPullAnswer(path: string, body: unknown): PullAnswer {
  const read = new Reader(path);
  const fields = read.answer(body, ["events", "latestVersion"]);
  const events = read.array(fields.events, "events").map((entry) => pulledEvent(read, entry));
  return {
    events,
    latestVersion: read.wholeNumber(fields.latestVersion, "latestVersion"),
    hasMore: fields.hasMore === true,
    resyncRequired: fields.resyncRequired === true,
  };
}

export function readManifest(path: string, body: unknown): Manifest {
  const read = new Reader(path);
  const fields = read.answer(body, ["version", "tables"]);
  const version = read.wholeNumber(fields.version, "version");
  const tables = read.array(fields.tables, "tables").map((entry) => {
    const table = isPlainObject(entry) ? entry : {};
    return {
      table: read.name(table.table, "tables[].table"),
      rows: typeof table.rows === "number" ? table.rows : 0,
    };
  });
  return { version, tables };
}

export function readSnapshotPage(path: string, body: unknown): SnapshotPage {
  const read = new Reader(path);
  const fields = read.answer(body, ["version", "table", "rows"]);
  return {
    version: read.wholeNumber(fields.version, "version"),
    table: read.name(fields.table, "table"),
    rows: read.array(fields.rows, "rows").filter(isPlainObject),
    hasMore: fields.hasMore === true,
    nextAfter: typeof fields.nextAfter === "string" ? fields.nextAfter : null,
  };
}
