// The fixed forms of question the till answers by itself, in Arabic or English, when the cloud cannot be asked.
import type { PeriodKind } from "../reports/period";

export type DayWindow = PeriodKind | "yesterday";

export type Question =
  | { readonly form: "sales"; readonly window: DayWindow }
  | { readonly form: "expenses"; readonly window: DayWindow }
  | { readonly form: "profit"; readonly window: DayWindow }
  | { readonly form: "best"; readonly window: DayWindow }
  | { readonly form: "stock"; readonly product: string }
  | { readonly form: "belowMinimum" }
  | { readonly form: "expiring" }
  | { readonly form: "invoice"; readonly number: string };

export const QUESTION_LIMIT = 500;

// Letters written several ways in Arabic read as one; marks and tatweel are dropped.
function normalised(question: string): string {
  return question
    .normalize("NFKC")
    .replace(/[\u064B-\u065F\u0670\u0640]/g, "")
    .replace(/[أإآ]/g, "ا")
    .replace(/ة/g, "ه")
    .replace(/ى/g, "ي")
    .replace(/[؟?!.،,]+/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .toLowerCase();
}

function windowOf(text: string): DayWindow {
  if (/yesterday|امس/.test(text)) return "yesterday";
  if (/week|اسبوع/.test(text)) return "week";
  if (/month|شهر/.test(text)) return "month";
  if (/year|سنه|عام/.test(text)) return "year";
  return "today";
}

const INVOICE = /(?:invoice|فاتوره)\s*(?:no|number|#|رقم)?\s*([a-z0-9][a-z0-9-]*\d[a-z0-9-]*)/i;
const STOCK = /(?:stock (?:of|for)|how many|مخزون|رصيد|كم (?:قطعه|حبه|عبوه) من)\s+(.+)$/;

/** The form a question takes, or null when it is none the till knows. */
export function understand(question: string): Question | null {
  if (question.length > QUESTION_LIMIT) return null;
  const text = normalised(question);
  const invoice = INVOICE.exec(text);
  if (invoice) return { form: "invoice", number: invoice[1]!.toUpperCase() };
  if (/below min|low stock|تحت الحد|نواقص|النواقص/.test(text)) return { form: "belowMinimum" };
  if (/expir|صلاحيه|تنتهي|منتهي/.test(text)) return { form: "expiring" };
  const stock = STOCK.exec(text);
  if (stock) {
    // The product as typed: its name is searched as stored, not as normalised here.
    const words = stock[1]!.trim().split(" ").length;
    return { form: "stock", product: question.replace(/[؟?!،,]+/g, " ").trim().split(/\s+/).slice(-words).join(" ") };
  }
  const window = windowOf(text);
  if (/best sell|top sell|الاكثر مبيعا|افضل المنتجات/.test(text)) return { form: "best", window };
  if (/profit|ربح|ارباح/.test(text)) return { form: "profit", window };
  if (/expense|مصروف|مصاريف|مصروفات/.test(text)) return { form: "expenses", window };
  if (/sales|sold|invoices|مبيعات|بعنا|فواتير/.test(text)) return { form: "sales", window };
  return null;
}
