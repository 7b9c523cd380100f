import type { Tenant } from "../world.js";
import { rowsOf, text } from "./answer.js";

// The fixed questions the assistant answers from a shop's synced rows, in Arabic or English.
export interface Reading {
  answered: boolean;
  intent: string | null;
  textAr: string;
  textEn: string;
  data: Record<string, unknown> | null;
}

const CANNOT: Reading = {
  answered: false,
  intent: null,
  textAr: "لا أستطيع الإجابة عن هذا السؤال. أستطيع الإجابة عن: مبيعات يوم أو فترة، الأكثر مبيعًا، مخزون منتج، الدفعات التي تقترب صلاحيتها، وفاتورة برقمها.",
  textEn: "I cannot answer that. I can answer: sales for a day or period, best sellers, the stock of a product, batches about to expire, and an invoice by its number.",
  data: null,
};

const day = (iso: string) => iso.slice(0, 10);
const shift = (date: string, days: number) => new Date(Date.parse(`${date}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);

// [from, to] inclusive dates the question names, or null when it names none.
function period(question: string, today: string): [string, string, string] | null {
  const dates = question.match(/\d{4}-\d{2}-\d{2}/g);
  if (dates && dates.length >= 2) return [dates[0]!, dates[1]!, `${dates[0]}..${dates[1]}`];
  if (dates) return [dates[0]!, dates[0]!, dates[0]!];
  if (/yesterday|أمس|امس/.test(question)) return [shift(today, -1), shift(today, -1), "yesterday"];
  if (/week|أسبوع|اسبوع/.test(question)) return [shift(today, -6), today, "last_7_days"];
  if (/month|شهر/.test(question)) return [shift(today, -29), today, "last_30_days"];
  if (/today|اليوم/.test(question)) return [today, today, "today"];
  return null;
}

const sold = (tenant: Tenant) => rowsOf(tenant, "invoices").filter((row) => text(row.status) !== "voided" && text(row.status) !== "cancelled");

function sales(tenant: Tenant, [from, to, label]: [string, string, string]): Reading {
  const inPeriod = sold(tenant).filter((row) => day(text(row.sold_at)) >= from && day(text(row.sold_at)) <= to);
  const total = inPeriod.reduce((sum, row) => sum + Number(row.total ?? 0), 0);
  const shown = (total / 100).toFixed(2);
  return {
    answered: true,
    intent: "sales_for_period",
    textAr: `المبيعات (${label}): ${inPeriod.length} فاتورة بإجمالي ${shown}.`,
    textEn: `Sales (${label}): ${inPeriod.length} invoices totalling ${shown}.`,
    data: { from, to, invoices: inPeriod.length, total },
  };
}

function bestSellers(tenant: Tenant): Reading {
  const quantities = new Map<string, number>();
  for (const item of rowsOf(tenant, "invoice_items")) {
    const name = text(item.product_name);
    quantities.set(name, (quantities.get(name) ?? 0) + Number(item.qty ?? 0));
  }
  const top = [...quantities].sort((a, b) => b[1] - a[1]).slice(0, 5);
  const listed = top.map(([name, qty]) => `${name} (${qty})`).join("، ");
  return {
    answered: true,
    intent: "best_sellers",
    textAr: top.length ? `الأكثر مبيعًا: ${listed}.` : "لا توجد مبيعات بعد.",
    textEn: top.length ? `Best sellers: ${top.map(([name, qty]) => `${name} (${qty})`).join(", ")}.` : "No sales yet.",
    data: { items: top.map(([name, quantity]) => ({ name, quantity })) },
  };
}

function stock(tenant: Tenant, question: string): Reading | null {
  const match = /(?:stock of|stock for|مخزون)\s+(.+)/i.exec(question);
  if (!match) return null;
  const wanted = match[1]!.trim().toLowerCase();
  const product = rowsOf(tenant, "products").find((p) => text(p.name_ar).toLowerCase() === wanted || text(p.name_en).toLowerCase() === wanted || text(p.barcode) === wanted);
  if (!product) {
    return { answered: false, intent: "stock_of_product", textAr: `لا يوجد منتج باسم "${match[1]!.trim()}".`, textEn: `There is no product named "${match[1]!.trim()}".`, data: null };
  }
  const onHand = rowsOf(tenant, "stock_movements").filter((m) => m.product_uid === product.uid).reduce((sum, m) => sum + Number(m.qty_delta ?? 0), 0);
  return {
    answered: true,
    intent: "stock_of_product",
    textAr: `مخزون ${text(product.name_ar)}: ${onHand}.`,
    textEn: `Stock of ${text(product.name_en) || text(product.name_ar)}: ${onHand}.`,
    data: { productUid: product.uid, onHand },
  };
}

function expiring(tenant: Tenant, today: string): Reading {
  const horizon = shift(today, 30);
  const batches = rowsOf(tenant, "product_batches")
    .filter((b) => text(b.expiry_date) !== "" && day(text(b.expiry_date)) <= horizon)
    .sort((a, b) => (text(a.expiry_date) < text(b.expiry_date) ? -1 : 1));
  const names = new Map(rowsOf(tenant, "products").map((p) => [p.uid, text(p.name_ar)]));
  const listed = batches.map((b) => `${names.get(b.product_uid) ?? ""} ${text(b.batch_number)} (${day(text(b.expiry_date))})`);
  return {
    answered: true,
    intent: "expiring_batches",
    textAr: batches.length ? `دفعات تنتهي خلال ٣٠ يومًا: ${listed.join("، ")}.` : "لا توجد دفعات تنتهي خلال ٣٠ يومًا.",
    textEn: batches.length ? `Batches expiring within 30 days: ${listed.join(", ")}.` : "No batches expire within 30 days.",
    data: { batches: batches.map((b) => ({ uid: b.uid, productUid: b.product_uid, batchNumber: b.batch_number, expiryDate: b.expiry_date })) },
  };
}

function invoice(tenant: Tenant, question: string): Reading | null {
  const match = /(?:invoice|فاتورة)(?=[\s#])\s*(?:no\.?|number|رقم)?\s*#?\s*([A-Za-z0-9-]+)/i.exec(question);
  if (!match) return null;
  const found = rowsOf(tenant, "invoices").find((row) => text(row.invoice_number) === match[1]);
  if (!found) return { answered: false, intent: "invoice_by_number", textAr: `لا توجد فاتورة برقم ${match[1]}.`, textEn: `There is no invoice number ${match[1]}.`, data: null };
  const shown = (Number(found.total ?? 0) / 100).toFixed(2);
  return {
    answered: true,
    intent: "invoice_by_number",
    textAr: `الفاتورة ${match[1]}: ${shown} بتاريخ ${day(text(found.sold_at))}.`,
    textEn: `Invoice ${match[1]}: ${shown} on ${day(text(found.sold_at))}.`,
    data: { invoiceUid: found.uid, total: Number(found.total ?? 0), soldAt: found.sold_at },
  };
}

export function answerQuestion(tenant: Tenant, raw: string, now = new Date()): Reading {
  const question = raw.trim().toLowerCase();
  const today = now.toISOString().slice(0, 10);
  if (/best sell|top sell|الأكثر مبيع|الاكثر مبيع/.test(question)) return bestSellers(tenant);
  if (/expir|صلاحي/.test(question)) return expiring(tenant, today);
  // Invoice numbers and product names are matched as written, not lower-cased.
  const byNumber = invoice(tenant, raw.trim());
  if (byNumber) return byNumber;
  const onHand = stock(tenant, raw.trim());
  if (onHand) return onHand;
  if (/sales|sold|مبيعات|فواتير|invoices/.test(question)) {
    const range = period(question, today);
    if (range) return sales(tenant, range);
  }
  return CANNOT;
}

// A rule in words: "discount 10% on <target>", "reorder <target> at <n>", "price of <target> <n>".
export function parseRule(raw: string) {
  const said = raw.trim();
  const discount = /(?:discount|خصم)\s+(\d+(?:\.\d+)?)\s*(%|٪)?\s*(?:on|off|على)\s+(.+)/i.exec(said);
  if (discount) {
    const rule = { kind: "discount" as const, target: discount[3]!.trim(), value: Number(discount[1]), unit: discount[2] ? ("percent" as const) : ("amount" as const) };
    return { understood: true, rule, messageAr: `خصم ${rule.value}${discount[2] ? "٪" : ""} على ${rule.target}.`, messageEn: `A ${rule.value}${discount[2] ? "%" : ""} discount on ${rule.target}.` };
  }
  const reorder = /(?:reorder|أعد طلب|اطلب)\s+(.+?)\s+(?:at|below|عند)\s+(\d+)/i.exec(said);
  if (reorder) {
    const rule = { kind: "reorder" as const, target: reorder[1]!.trim(), value: Number(reorder[2]), unit: "quantity" as const };
    return { understood: true, rule, messageAr: `إعادة طلب ${rule.target} عند ${rule.value}.`, messageEn: `Reorder ${rule.target} at ${rule.value}.` };
  }
  return {
    understood: false,
    rule: null,
    messageAr: "لم أفهم القاعدة. أمثلة: \"خصم 10% على القهوة\"، \"اطلب الماء عند 5\".",
    messageEn: "I did not understand the rule. Examples: \"discount 10% on coffee\", \"reorder water at 5\".",
  };
}
