// Long lists go to SQLite in pieces, each below its limit on bound parameters: uids by 400, or `size`
// items at a time.
const CHUNK = 400;

export const chunks = <T>(items: readonly T[], size: number = CHUNK): T[][] =>
  Array.from({ length: Math.ceil(items.length / size) }, (_, i) => items.slice(i * size, (i + 1) * size));
