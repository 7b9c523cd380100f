// Puts right-to-left runs into the left-to-right order in which a printer lays out its bytes.
import {
  clusterDirection,
  clustersOf,
  codePointsOf,
  directionOf,
  mirrored,
  textOf,
  type Cluster,
  type Direction,
} from "./char-classes";

/** "paragraph": a whole right-to-left paragraph; "grid": columns stay put; "cell": one table cell. */
export type VisualOrder = "paragraph" | "grid" | "cell";
export type TextDirection = "rtl" | "ltr";

const SIGNS = new Set(["-", "+", "\u2212"].map((sign) => sign.codePointAt(0) as number));
const isAsciiDigit = (cluster: Cluster): boolean => (cluster[0] as number) >= 0x30 && (cluster[0] as number) <= 0x39;
const isSign = (cluster: Cluster | undefined): boolean =>
  cluster !== undefined && cluster.length === 1 && SIGNS.has(cluster[0] as number);

const mirrorCluster = (cluster: Cluster): Cluster => cluster.map(mirrored);

// From a cluster of the run's direction, the run extends over clusters of that direction and
// neutral ones and ends just after the last of its direction. Gives the index just past the run.
function runEnd(clusters: readonly Cluster[], start: number, direction: Direction): number {
  let end = start + 1;
  for (let i = start + 1; i < clusters.length; i++) {
    const d = clusterDirection(clusters[i] as Cluster);
    if (d === direction) end = i + 1;
    else if (d !== "neutral") break;
  }
  return end;
}

// Reverses every run of the given direction in place; the clusters between runs stay where they are.
function reverseRuns(
  clusters: readonly Cluster[],
  direction: Direction,
  extend: (end: number) => number,
  inRun: (cluster: Cluster) => Cluster,
): Cluster[] {
  const out: Cluster[] = [];
  for (let i = 0; i < clusters.length; ) {
    if (clusterDirection(clusters[i] as Cluster) !== direction) {
      out.push(clusters[i] as Cluster);
      i++;
      continue;
    }
    const end = extend(runEnd(clusters, i, direction));
    for (let j = end - 1; j >= i; j--) out.push(inRun(clusters[j] as Cluster));
    i = end;
  }
  return out;
}

const same = (cluster: Cluster): Cluster => cluster;

function paragraph(clusters: readonly Cluster[]): Cluster[] {
  const visual = [...clusters].reverse();
  // A sign written before a number stays before it.
  const withSign = (end: number): number =>
    isAsciiDigit(visual[end - 1] as Cluster) && isSign(visual[end]) ? end + 1 : end;
  return reverseRuns(visual, "ltr", withSign, same).map(mirrorCluster);
}

const grid = (clusters: readonly Cluster[]): Cluster[] =>
  reverseRuns(clusters, "rtl", (end) => end, mirrorCluster);

const joinClusters = (clusters: readonly Cluster[]): string => textOf(clusters.flat());

function paragraphText(text: string, direction: TextDirection): string {
  if (direction === "ltr" || text === "") return text;
  return joinClusters(paragraph(clustersOf(codePointsOf(text))));
}

const isSpace = (codePoint: number): boolean => /\s/u.test(String.fromCodePoint(codePoint));

// Leading and trailing white space keep their places; only the cell's core is reordered.
function cell(text: string, direction: TextDirection): string {
  const codePoints = codePointsOf(text);
  let start = 0;
  while (start < codePoints.length && isSpace(codePoints[start] as number)) start++;
  let end = codePoints.length;
  while (end > start && isSpace(codePoints[end - 1] as number)) end--;
  const core = codePoints.slice(start, end);
  if (!core.some((codePoint) => directionOf(codePoint) === "rtl")) return text;
  return (
    textOf(codePoints.slice(0, start)) + paragraphText(textOf(core), direction) + textOf(codePoints.slice(end))
  );
}

export function reorder(text: string, order: VisualOrder, direction: TextDirection): string {
  switch (order) {
    case "paragraph":
      return paragraphText(text, direction);
    case "grid":
      return joinClusters(grid(clustersOf(codePointsOf(text))));
    case "cell":
      return cell(text, direction);
  }
}
