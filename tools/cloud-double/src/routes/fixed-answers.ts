import { benchmarksSchema } from "@wendrilo/web/cloud/contract/benchmarks";
import { barcodeSchema, translationSchema } from "@wendrilo/web/cloud/contract/catalogue";
import { partnersSchema } from "@wendrilo/web/cloud/contract/sadaqah";
import { visionSchema } from "@wendrilo/web/cloud/contract/vision";
import type { Context } from "../http.js";
import { forShop, invalidBody, record, refusal, reply, route, text, type ShopCaller } from "./answer.js";

// Answers whose real work (a product database, peers' figures, reading photos, translating)
// cannot exist in a stand-in: small fixed sets, the same on every run.
const CATALOGUE = [
  { barcode: "6281001000017", nameAr: "ماء ٣٣٠ مل", nameEn: "Water 330 ml", brand: "نبع", unit: "piece" },
  { barcode: "6281001000024", nameAr: "عصير برتقال", nameEn: "Orange juice", brand: null, unit: "piece" },
  { barcode: "6223000000015", nameAr: "شاي أسود ١٠٠ كيس", nameEn: "Black tea 100 bags", brand: "الوادي", unit: "box" },
  { barcode: "6223000000022", nameAr: "أرز مصري ١ كجم", nameEn: "Egyptian rice 1 kg", brand: null, unit: "bag" },
];

const WORDS: [string, string][] = [
  ["ماء", "Water"],
  ["عصير", "Juice"],
  ["برتقال", "Orange"],
  ["خبز", "Bread"],
  ["قهوة", "Coffee"],
  ["شاي", "Tea"],
  ["أرز", "Rice"],
  ["تمر", "Dates"],
];

function barcode(ctx: Context) {
  const code = ctx.query.get("code") ?? "";
  if (!/^\d{8,14}$/.test(code)) return refusal(400, "invalid_barcode", "A barcode is 8 to 14 digits.", "الباركود من ٨ إلى ١٤ رقمًا.");
  const product = CATALOGUE.find((p) => p.barcode === code) ?? null;
  return reply(barcodeSchema, { found: product !== null, product });
}

// Word by word over a small glossary; a word it does not know stays as written.
function translate(ctx: Context) {
  const items = record(ctx.body).items;
  if (!Array.isArray(items) || items.length === 0 || items.length > 100) return invalidBody("items");
  const out = items.map((raw) => {
    const item = record(raw);
    const nameAr = text(item.nameAr);
    const nameEn = text(item.nameEn);
    const toEn = nameAr.split(/\s+/).map((w) => WORDS.find(([ar]) => ar === w)?.[1] ?? w).join(" ");
    const toAr = nameEn.split(/\s+/).map((w) => WORDS.find(([, en]) => en.toLowerCase() === w.toLowerCase())?.[0] ?? w).join(" ");
    return { key: text(item.key), nameAr: nameAr || toAr, nameEn: nameEn || toEn };
  });
  return reply(translationSchema, { items: out });
}

function vision(ctx: Context) {
  const image = text(record(ctx.body).imageBase64);
  if (!image) return invalidBody("imageBase64");
  return reply(visionSchema, {
    kind: "invoice",
    lines: [
      { name: "ماء ٣٣٠ مل", quantity: 24, unitPrice: 0.75, barcode: "6281001000017" },
      { name: "عصير برتقال", quantity: 12, unitPrice: 2.5, barcode: "6281001000024" },
    ],
  });
}

function benchmarks(_ctx: Context, { tenant }: ShopCaller) {
  return reply(benchmarksSchema, {
    period: "last_30_days",
    metrics: [
      { key: "average_basket", shop: null, peers: tenant.country === "EG" ? 18_500 : 4_200 },
      { key: "items_per_basket", shop: null, peers: 3.4 },
      { key: "refund_rate_percent", shop: null, peers: 1.2 },
    ],
  });
}

const PARTNERS = [
  { uid: "01JPARTNER0000000000000SA1", nameAr: "جمعية البر الخيرية", nameEn: "Al-Birr Charity", country: "SA" as const, logoUrl: null },
  { uid: "01JPARTNER0000000000000SA2", nameAr: "بنك الطعام السعودي", nameEn: "Saudi Food Bank", country: "SA" as const, logoUrl: null },
  { uid: "01JPARTNER0000000000000EG1", nameAr: "بنك الطعام المصري", nameEn: "Egyptian Food Bank", country: "EG" as const, logoUrl: null },
];

export const fixedAnswerRoutes = [
  route("GET", "/api/catalogue/barcode", forShop(barcode)),
  route("POST", "/api/ai/catalogue/translate", forShop(translate)),
  route("POST", "/api/ai/vision/read", forShop(vision)),
  route("GET", "/api/benchmarks", forShop(benchmarks)),
  route("GET", "/api/sadaqah/partners", forShop((_ctx, { tenant }) => reply(partnersSchema, { partners: PARTNERS.filter((p) => p.country === tenant.country) }))),
];
