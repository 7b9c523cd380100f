// Thousands of ids bound as one text of equal slots, so that a statement takes the id of a row's place with a
// substr: one parameter instead of one per row, and no join that pairs rows with ids. The text is cast to a BLOB
// once per statement (SQLite computes a constant expression once), where substr counts bytes and jumps straight
// to the slot; on TEXT it would walk every character before it.
import type { SqlValue } from "../statement-driver";

export interface PackedIds {
  readonly text: string;
  readonly width: number;
}

/** Ids of printable ASCII without spaces: a slot is as many bytes as characters, and its padding trims away. */
const SLOT_SAFE = /^[!-~]+$/;

export function packIds(ids: readonly string[]): PackedIds {
  const width = ids.reduce((most, id) => Math.max(most, id.length), 0);
  const bad = ids.find((id) => !SLOT_SAFE.test(id));
  if (bad !== undefined) throw new RangeError(`an id to pack must be printable ASCII without spaces, got ${JSON.stringify(bad)}`);
  return { text: ids.map((id) => id.padEnd(width, " ")).join(""), width };
}

/** The id in the 0-based place `place` (an SQL expression) of the packed ids, with its three parameters. */
export function packedIdAt(place: string, ids: PackedIds): { sql: string; params: SqlValue[] } {
  return {
    sql: `RTRIM(CAST(substr(CAST(? AS BLOB), (${place}) * ? + 1, ?) AS TEXT), ' ')`,
    params: [ids.text, ids.width, ids.width],
  };
}
