// The value axis of a chart of whole amounts: bounds on round steps (1, 2 or 5 times a power of ten) that
// hold every value and zero, so that bars grow from a baseline people can read.

export interface ChartScale {
  readonly min: number;
  readonly max: number;
  /** From min to max, one per step. */
  readonly ticks: readonly number[];
}

// The round step nearest the rough one, so that the axis keeps about the intervals asked for.
const roundStep = (rough: number): number => {
  const power = 10 ** Math.floor(Math.log10(rough));
  const fraction = rough / power;
  const step = (fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10) * power;
  // Amounts are whole minor units: no step smaller than one.
  return Math.max(1, step);
};

/** The scale of the values in about `intervals` steps; every value that is no finite number is left out. */
export function chartScale(values: readonly number[], intervals = 4): ChartScale {
  // Folded one by one: a year of days or more must not go through the argument list.
  const finite = values.filter(Number.isFinite);
  const low = finite.reduce((a, b) => Math.min(a, b), 0);
  const high = finite.reduce((a, b) => Math.max(a, b), 0);
  if (low === high) return { min: 0, max: 0, ticks: [0] };
  const step = roundStep((high - low) / intervals);
  const min = Math.floor(low / step) * step;
  const max = Math.ceil(high / step) * step;
  const ticks: number[] = [];
  for (let n = 0; min + n * step <= max; n += 1) ticks.push(min + n * step);
  return { min, max, ticks };
}

/** The indexes of the points that carry a label on the time axis: at most `most`, evenly spaced from the first. */
export function labelledPoints(count: number, most = 7): number[] {
  if (count <= 0) return [];
  const every = Math.ceil(count / Math.max(1, most));
  return Array.from({ length: Math.ceil(count / every) }, (_, n) => n * every);
}
