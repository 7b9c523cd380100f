// Long lists of uids go to SQLite in pieces, each well below its limit on bound parameters.
const CHUNK = 400;

export const chunks = <T>(items: readonly T[]): T[][] =>
  Array.from({ length: Math.ceil(items.length / CHUNK) }, (_, i) => items.slice(i * CHUNK, (i + 1) * CHUNK));
