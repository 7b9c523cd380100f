// Arabic shaping for printers that draw presentation forms: each letter takes the form its
// neighbours ask for, and lam followed by alef becomes one ligature.
import { codePointsOf, textOf } from "./char-classes";
import {
  LAM,
  formGroupOf,
  isStrippedHarakah,
  joiningTypeOf,
  lamAlefLigature,
  type JoiningType,
} from "./arabic-joining";

export interface ShapeOptions {
  readonly ligatures?: boolean;
  readonly stripHarakat?: boolean;
}

const ISOLATED = 0;
const FINAL = 1;
const INITIAL = 2;
const MEDIAL = 3;

function joinLamAlef(codePoints: readonly number[]): number[] {
  const joined: number[] = [];
  for (let i = 0; i < codePoints.length; i++) {
    const codePoint = codePoints[i] as number;
    const next = codePoints[i + 1];
    const ligature = codePoint === LAM && next !== undefined ? lamAlefLigature(next) : undefined;
    if (ligature === undefined) joined.push(codePoint);
    else {
      joined.push(ligature);
      i++;
    }
  }
  return joined;
}

// For each character, the joining type of the nearest earlier character that is not transparent.
function typesBefore(types: readonly JoiningType[]): JoiningType[] {
  let last: JoiningType = "U";
  return types.map((type) => {
    const before = last;
    if (type !== "T") last = type;
    return before;
  });
}

const causesJoin = (type: JoiningType): boolean => type === "D" || type === "C";
const acceptsJoin = (type: JoiningType): boolean => type === "D" || type === "R" || type === "C";

// A form the group lacks falls back: index minus 2, then final, then isolated.
function pickForm(forms: readonly number[], index: number): number {
  for (const candidate of [index, index - 2, FINAL, ISOLATED]) {
    const form = candidate >= 0 ? forms[candidate] : undefined;
    if (form !== undefined) return form;
  }
  return forms[ISOLATED] as number;
}

export function shape(text: string, { ligatures = true, stripHarakat = true }: ShapeOptions = {}): string {
  let codePoints = codePointsOf(text);
  if (stripHarakat) codePoints = codePoints.filter((codePoint) => !isStrippedHarakah(codePoint));
  if (ligatures) codePoints = joinLamAlef(codePoints);
  const types = codePoints.map(joiningTypeOf);
  const before = typesBefore(types);
  const after = typesBefore([...types].reverse()).reverse();
  const shaped = codePoints.map((codePoint, i) => {
    const type = types[i] as JoiningType;
    // A non-joining letter (hamza) still takes its one presentation form: a page with presentation
    // forms may hold only that form.
    const group = type === "T" ? undefined : formGroupOf(codePoint);
    if (!group) return codePoint;
    const joinsBefore = causesJoin(before[i] as JoiningType) && acceptsJoin(type);
    const joinsAfter = causesJoin(type) && acceptsJoin(after[i] as JoiningType);
    const index = joinsBefore && joinsAfter ? MEDIAL : joinsAfter ? INITIAL : joinsBefore ? FINAL : ISOLATED;
    return pickForm(group.forms, index);
  });
  return textOf(shaped);
}
