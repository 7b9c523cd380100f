// Start-up timings as performance marks "wn:boot:<name>", each set at most once,
// read back through the page's global "__wendriloBoot".
export type BootMark = "script" | "render" | "painted" | "replica" | "firstRead";

const MARKS: readonly BootMark[] = ["script", "render", "painted", "replica", "firstRead"];
const PREFIX = "wn:boot:";

export interface BootTimes extends Record<BootMark, number | null> {
  storage: string | null;
}

export function createBootMarks(perf: Pick<Performance, "mark" | "getEntriesByName"> = performance) {
  let storage: string | null = null;
  const startOf = (name: BootMark) => perf.getEntriesByName(PREFIX + name, "mark")[0]?.startTime;
  return {
    mark(name: BootMark): void {
      if (startOf(name) === undefined) perf.mark(PREFIX + name);
    },
    // The storage mode of the first shop database opened.
    noteStorage(mode: string): void {
      storage ??= mode;
    },
    read(): BootTimes {
      const times = Object.fromEntries(
        MARKS.map((name) => {
          const start = startOf(name);
          return [name, start === undefined ? null : Math.round(start)];
        }),
      ) as Record<BootMark, number | null>;
      return { ...times, storage };
    },
  };
}

export type BootMarks = ReturnType<typeof createBootMarks>;
