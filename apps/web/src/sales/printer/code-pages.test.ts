import { describe, expect, it } from "vitest";
import { ICONV_CHARSETS, readCodePageFromIconv } from "../../../scripts/iconv-code-page";
import { CODE_PAGE_IDS, codePage, reverseMap } from "./code-pages";

describe("code page tables", () => {
  it.each(CODE_PAGE_IDS)("%s agrees with the system's iconv on all 256 bytes", (id) => {
    expect(codePage(id).table).toEqual(readCodePageFromIconv(ICONV_CHARSETS[id]));
  });

  it("cp864 reads 25 as the Arabic percent sign and leaves six bytes unmapped", () => {
    const { table } = codePage("cp864");
    expect(table[0x25]).toBe(0x066a);
    expect([0x9b, 0x9c, 0x9f, 0xa6, 0xa7, 0xff].map((byte) => table[byte])).toEqual(Array(6).fill(null));
    const unmapped = table.flatMap((codePoint, byte) => (codePoint === null ? [byte] : []));
    expect(unmapped).toEqual([0x9b, 0x9c, 0x9f, 0xa6, 0xa7, 0xff]);
  });

  it.each<[string, string, number, number | undefined]>([
    ["cp864", "%", 0x25, 0x25],
    ["cp864", "the Arabic percent sign", 0x066a, 0x25],
    ["cp1256", "%", 0x25, 0x25],
    ["cp437", "the Arabic percent sign", 0x066a, undefined],
    ["cp1256", "lam", 0x0644, 0xe1],
    ["cp437", "no-break space", 0x00a0, 0xff],
  ])("on %s, %s encodes to its byte", (id, _, codePoint, byte) => {
    expect(reverseMap(codePage(id)).get(codePoint)).toBe(byte);
  });

  it("maps every mapped byte back to itself but for duplicates, where the lowest byte wins", () => {
    for (const id of CODE_PAGE_IDS) {
      const { table } = codePage(id);
      const reverse = reverseMap(codePage(id));
      table.forEach((codePoint, byte) => {
        if (codePoint !== null) expect(reverse.get(codePoint)).toBe(table.indexOf(codePoint));
        if (codePoint !== null && table.indexOf(codePoint) === byte) expect(reverse.get(codePoint)).toBe(byte);
      });
    }
  });

  it("builds a page's reverse map once", () => {
    expect(reverseMap(codePage("cp1256"))).toBe(reverseMap(codePage("cp1256")));
  });

  it("refuses an unknown id", () => {
    expect(() => codePage("toString")).toThrow(new RangeError("unknown code page: toString"));
  });
});
