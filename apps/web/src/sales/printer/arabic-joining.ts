// Arabic joining data, derived from the presentation-form blocks by compatibility decomposition:
// each letter's forms (isolated, final, initial, medial) and the four lam-alef ligatures.
import { isArabic, isTransparent } from "./char-classes";

export type JoiningType = "D" | "R" | "U" | "T" | "C";

/** The forms of one letter or ligature in code-point order: isolated, final, initial, medial. */
export interface FormGroup {
  readonly forms: readonly number[];
  readonly type: JoiningType;
}

interface JoiningData {
  /** Letter groups (and lam-alef ligatures) keyed by their compatibility decomposition. */
  readonly groups: ReadonlyMap<string, FormGroup>;
  /** The decompositions of the four ligatures. */
  readonly ligatureKeys: ReadonlySet<string>;
}

export const LAM = 0x0644;
const TATWEEL = 0x0640;
const LAM_KEY = String.fromCodePoint(LAM).normalize("NFKD");
const TYPE_BY_COUNT: Record<number, JoiningType> = { 1: "U", 2: "R", 4: "D" };

export const decomposition = (codePoint: number): string => String.fromCodePoint(codePoint).normalize("NFKD");

function groupByDecomposition(first: number, last: number): Map<string, number[]> {
  const groups = new Map<string, number[]>();
  for (let codePoint = first; codePoint <= last; codePoint++) {
    const key = decomposition(codePoint);
    const forms = groups.get(key);
    if (forms) forms.push(codePoint);
    else groups.set(key, [codePoint]);
  }
  return groups;
}

function deriveJoiningData(): JoiningData {
  const groups = new Map<string, FormGroup>();
  for (const [key, forms] of groupByDecomposition(0xfe80, 0xfef4)) {
    const type = TYPE_BY_COUNT[forms.length];
    if (type === undefined) throw new Error(`presentation forms of ${key} come in a group of ${forms.length}`);
    groups.set(key, { forms, type });
  }
  const ligatureKeys = new Set<string>();
  for (const [key, forms] of groupByDecomposition(0xfef5, 0xfefc)) {
    groups.set(key, { forms, type: "R" });
    ligatureKeys.add(key);
  }
  return { groups, ligatureKeys };
}

let joiningData: JoiningData | undefined;

const data = (): JoiningData => (joiningData ??= deriveJoiningData());

/** The letter or ligature a code point is a form of, base letters and presentation forms alike. */
export function formGroupOf(codePoint: number): FormGroup | undefined {
  return isArabic(codePoint) ? data().groups.get(decomposition(codePoint)) : undefined;
}

export function joiningTypeOf(codePoint: number): JoiningType {
  if (isTransparent(codePoint)) return "T";
  if (codePoint === TATWEEL) return "C";
  return formGroupOf(codePoint)?.type ?? "U";
}

/** A lam and this character join into one lam-alef ligature; gives the ligature's isolated form. */
export function lamAlefLigature(next: number): number | undefined {
  if (!isArabic(next)) return undefined;
  const key = LAM_KEY + decomposition(next);
  return data().ligatureKeys.has(key) ? data().groups.get(key)?.forms[0] : undefined;
}

/** Harakat that shaping drops before it joins letters. */
export const isStrippedHarakah = (codePoint: number): boolean =>
  (codePoint >= 0x064b && codePoint <= 0x0652) || codePoint === 0x0670;
