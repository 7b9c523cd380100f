import sqlite3InitModule from "@sqlite.org/sqlite-wasm";
import { containsPattern } from "../local-db/repository/search";
import { describe, expect, it } from "vitest";
import {
  mergePasses,
  normalizeSearchText,
  rankHits,
  searchPasses,
  type SearchHit,
  type SearchProduct,
} from "./search-text";

describe("search text", () => {
  it.each([
    ["أحمد", "احمد"],
    ["إسلام آمنة ٱلله", "اسلام امنه الله"],
    ["مُحَمَّد", "محمد"],
    ["شـــاي", "شاي"],
    ["مستشفى", "مستشفي"],
    ["کیک", "كيك"],
    ["٠١٢٣٤ ۵۶۷۸۹", "01234 56789"],
    ["  Green\t\n TEA  ", "green tea"],
    ["ﻻ", "لا"], // a presentation form
  ])("normalises %j to %j", (typed, expected) => {
    expect(normalizeSearchText(typed)).toBe(expected);
  });

  it("makes LIKE patterns that SQLite takes literally", async () => {
    const sqlite3 = await sqlite3InitModule();
    const db = new sqlite3.oo1.DB(":memory:");
    try {
      db.exec('CREATE TABLE "t" ("n" TEXT)');
      for (const name of ["50%_\\ off", "500 off", "50x_\\ off", "a 50%_\\"])
        db.exec({ sql: 'INSERT INTO "t" VALUES (?)', bind: [name] });
      const found = db.selectValues(`SELECT "n" FROM "t" WHERE "n" LIKE ? ESCAPE '\\' ORDER BY "n"`, [
        containsPattern("50%_\\"),
      ]);
      expect(found).toEqual(["50%_\\ off", "a 50%_\\"]);
    } finally {
      db.close();
    }
  });

  it.each([
    ["أحمد", ["أحمد", "احمد", "حمد"]],
    ["شاي", ["شاي", "ش"]],
    ["tea", ["tea"]],
    ["  tea ", ["  tea ", "tea"]],
  ])("asks the database for %j as %j", (typed, passes) => {
    expect(searchPasses(typed)).toEqual(passes);
  });
});

const product = (uid: string, name_ar: string, extra: Partial<SearchProduct> = {}): SearchProduct => ({
  uid,
  name_ar,
  name_en: null,
  sku: null,
  barcode: null,
  category_uid: null,
  ...extra,
});
const hit = (p: SearchProduct, matchedUnitUid: string | null = null): SearchHit => ({ product: p, matchedUnitUid });

describe("search results", () => {
  it("adds later passes only where the normalised text is really there, once each, up to the limit", () => {
    const ahmad = product("1", "أحمد");
    const hamad = product("2", "حمدان"); // found by the stretch "حمد" but is not "احمد"
    const ahmadToo = product("3", "احمد الشامي");
    const merged = mergePasses("أحمد", [[hit(ahmad)], [hit(ahmad), hit(ahmadToo)], [hit(hamad), hit(ahmadToo)]], 10);
    expect(merged.map((h) => h.product.uid)).toEqual(["1", "3"]);
    expect(mergePasses("أحمد", [[hit(ahmad)], [hit(ahmadToo)]], 1)).toHaveLength(1);
  });

  it("ranks barcode and unit matches, then SKU, then names, keeping the order within a rank", () => {
    const hits = [
      hit(product("other", "شيء", { name_en: "thing" })),
      hit(product("contains-ar", "كوب شاي")),
      hit(product("starts-en", "كوب", { name_en: "Tea cup" })),
      hit(product("starts-ar", "شاي أخضر")),
      hit(product("sku", "x", { sku: "TEA" })),
      hit(product("unit", "صندوق"), "unit-1"),
      hit(product("barcode", "y", { barcode: "tea" })),
      hit(product("starts-ar-2", "شاي أحمر", { category_uid: "hot" })),
    ];
    expect(rankHits(hits, "tea").map((h) => h.product.uid)).toEqual([
      "unit",
      "barcode",
      "sku",
      "starts-en",
      "other",
      "contains-ar",
      "starts-ar",
      "starts-ar-2",
    ]);
    expect(rankHits(hits, "شاي").map((h) => h.product.uid)).toEqual([
      "unit",
      "starts-ar",
      "starts-ar-2",
      "contains-ar",
      "other",
      "starts-en",
      "sku",
      "barcode",
    ]);
    expect(rankHits(hits, "شاي", "hot").map((h) => h.product.uid)).toEqual(["starts-ar-2"]);
  });
});
