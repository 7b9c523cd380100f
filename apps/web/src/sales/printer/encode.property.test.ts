import fc from "fast-check";
import { describe, it } from "vitest";
import { CODE_PAGE_IDS, codePage } from "./code-pages";
import { encode } from "./encode";
import { width } from "./width";

// Characters where shaping, reordering and measuring meet: lam and every alef (base and
// presentation forms), harakat and other marks, joiners, tatweel, hamza, signs, brackets,
// digits of both kinds, controls, and letters without presentation forms.
const TRICKY = [
  ..."\u0644\u0622\u0623\u0625\u0627\ufe81\ufe82\ufe8d\ufe8e\ufefb\ufefc\u064e\u0651\u0652\u0670\u0653\u06d6",
  ..."\u200b\u200c\u200d\u200e\u200f\u0640\u0621\u0628\u064a\u0629\u067e\u05d0-+\u2212()[]{}<> \t5\u0665\u066a%",
  ..."\u0000\u001b\u001d\u007f\u0085\u009f\u00a0\ud800\ufe70\ufef5\ufeff",
  "\u{1f600}",
];
// Lam and a partner with marks between, the pairs whose width is easiest to get wrong.
const LAM_PAIRS = fc
  .tuple(
    fc.array(fc.constantFrom("\u064e", "\u0651", "\u0670", "\u0653", "\u200d"), { maxLength: 2 }),
    fc.constantFrom("\u0627", "\u0622", "\ufe8e", "\ufe82", "\ufefb", "\u0644"),
  )
  .map(([marks, partner]) => `\u0644${marks.join("")}${partner}`);

const character = fc.oneof(
  { weight: 4, arbitrary: fc.constantFrom(...TRICKY) },
  { weight: 1, arbitrary: LAM_PAIRS },
  { weight: 2, arbitrary: fc.integer({ min: 0x0600, max: 0x06ff }).map((cp) => String.fromCodePoint(cp)) },
  { weight: 1, arbitrary: fc.integer({ min: 0xfe70, max: 0xfeff }).map((cp) => String.fromCodePoint(cp)) },
  { weight: 2, arbitrary: fc.string({ unit: "binary", minLength: 1, maxLength: 1 }) },
);
const text = fc.array(character, { maxLength: 40 }).map((chars) => chars.join(""));
const page = fc.constantFrom(...CODE_PAGE_IDS);
const direction = fc.constantFrom("rtl" as const, "ltr" as const);
const order = fc.constantFrom("paragraph" as const, "grid" as const, "cell" as const);

describe("encoding any text", () => {
  it("gives exactly as many bytes as its printed width, none of them a control byte", () => {
    fc.assert(
      fc.property(text, page, direction, order, (value, id, dir, ord) => {
        const bytes = encode(value, id, dir, ord);
        const cells = width(value, { collapseLamAlef: codePage(id).presentationForms });
        if (bytes.length !== cells) throw new Error(`${bytes.length} bytes for a width of ${cells}`);
        const control = bytes.find((byte) => byte < 0x20 || byte === 0x7f);
        if (control !== undefined) throw new Error(`control byte ${control}`);
      }),
      { numRuns: 3000 },
    );
  });
});
