// "Ask your shop": the cloud's assistant when the till is online, else the till's own answers to the fixed forms,
// each with its figures and the report tab it comes from.
import { invoiceByNumber, productsWithMinimum, type FoundInvoice } from "../local-db/repository/assistant-reads";
import { searchProducts } from "../local-db/repository/search";
import { ledgerStockMany } from "../local-db/repository/stock";
import type { StatementDriver } from "../local-db/statement-driver";
import { periodOf, yesterdayOf, type ReportPeriod } from "../reports/period";
import type { ReportsController, ReportTab } from "../reports/reports-controller";
import type { Right } from "../staff/rights";
import { QUESTION_LIMIT, understand, type DayWindow } from "./question-forms";

export interface ProductStock {
  readonly nameAr: string;
  readonly nameEn: string;
  readonly qty: number;
  readonly minimum: number;
}

export interface ExpiringBatch {
  readonly nameAr: string;
  readonly nameEn: string;
  readonly batchNumber: string;
  readonly expiryDate: string;
  readonly qty: number;
}

export type TillAnswer =
  | { readonly form: "sales"; readonly window: DayWindow; readonly sales: number; readonly invoiceCount: number }
  | { readonly form: "expenses"; readonly window: DayWindow; readonly total: number }
  | { readonly form: "profit"; readonly window: DayWindow; readonly netProfit: number }
  | { readonly form: "best"; readonly window: DayWindow; readonly products: readonly { name: string; qty: number }[] }
  | { readonly form: "stock"; readonly product: string; readonly products: readonly ProductStock[] }
  | { readonly form: "belowMinimum"; readonly products: readonly ProductStock[] }
  | { readonly form: "expiring"; readonly batches: readonly ExpiringBatch[] }
  | { readonly form: "invoice"; readonly number: string; readonly invoice: FoundInvoice | null }
  | { readonly form: "denied"; readonly missing: Right }
  | { readonly form: "unknown" };

export type AssistantReply =
  | { readonly source: "cloud"; readonly textAr: string; readonly textEn: string }
  | { readonly source: "till"; readonly answer: TillAnswer; readonly tab: ReportTab | null };

export interface AssistantContext {
  readonly db: StatementDriver;
  readonly tenantId: string;
  readonly branchUid: string;
  readonly reports: ReportsController;
  readonly online: () => boolean;
  /** POST "/api/ai/assistant" through the client. */
  readonly askCloud: (question: string, language: string) => Promise<{ textAr: string; textEn: string }>;
  readonly now?: () => Date;
}

const TAB_OF: Partial<Record<TillAnswer["form"], ReportTab>> = {
  sales: "overview",
  expenses: "profitLoss",
  profit: "profitLoss",
  best: "products",
  stock: "stock",
  belowMinimum: "stock",
  expiring: "stock",
};

function periodFor(window: DayWindow, now: Date): ReportPeriod {
  return window === "yesterday" ? yesterdayOf(now) : periodOf(window, now);
}

export function createAssistantController(context: AssistantContext) {
  const { db, tenantId, branchUid, reports } = context;
  const now = context.now ?? (() => new Date());

  async function stockOf(products: readonly { uid: string; nameAr: string; nameEn: string; minimum: number }[]): Promise<ProductStock[]> {
    const stock = await ledgerStockMany(db, tenantId, branchUid, products.map((p) => p.uid));
    return products.map((p) => ({ nameAr: p.nameAr, nameEn: p.nameEn, minimum: p.minimum, qty: stock.get(p.uid) ?? 0 }));
  }

  async function tillAnswer(question: string): Promise<TillAnswer> {
    const asked = understand(question);
    if (!asked) return { form: "unknown" };
    switch (asked.form) {
      case "sales":
      case "expenses":
      case "profit":
      case "best": {
        const tab = asked.form === "sales" ? "overview" : asked.form === "best" ? "products" : "profitLoss";
        const loaded = await reports.load(tab, periodFor(asked.window, now()), branchUid);
        if (loaded.kind === "denied") return { form: "denied", missing: loaded.missing };
        if (loaded.kind === "overview") return { form: "sales", window: asked.window, sales: loaded.figures.sales, invoiceCount: loaded.figures.invoiceCount };
        if (loaded.kind === "products") {
          return { form: "best", window: asked.window, products: loaded.figures.best.map((p) => ({ name: p.name, qty: p.qty })) };
        }
        if (loaded.kind !== "profitLoss") return { form: "unknown" };
        return asked.form === "profit"
          ? { form: "profit", window: asked.window, netProfit: loaded.figures.netProfit }
          : { form: "expenses", window: asked.window, total: loaded.figures.expensesTotal };
      }
      case "stock": {
        const found = await searchProducts(db, tenantId, asked.product, { limit: 5 });
        const products = found.map(({ product }) => ({ uid: product.uid, nameAr: product.name_ar, nameEn: product.name_en ?? "", minimum: product.min_stock }));
        return { form: "stock", product: asked.product, products: await stockOf(products) };
      }
      case "belowMinimum": {
        const all = await stockOf(await productsWithMinimum(db, tenantId));
        return { form: "belowMinimum", products: all.filter((p) => p.qty < p.minimum) };
      }
      case "expiring": {
        // The stock report's own list, so the answer and the tab it links to agree.
        const loaded = await reports.load("stock", periodFor("today", now()), branchUid);
        if (loaded.kind === "denied") return { form: "denied", missing: loaded.missing };
        if (loaded.kind !== "stock") return { form: "unknown" };
        const batches = loaded.figures.expiring.map(({ nameAr, nameEn, batchNumber, expiryDate, qty }) => ({ nameAr, nameEn, batchNumber, expiryDate, qty }));
        return { form: "expiring", batches };
      }
      case "invoice":
        return { form: "invoice", number: asked.number, invoice: await invoiceByNumber(db, tenantId, asked.number) };
    }
  }

  return {
    /** The cloud's answer when online and it answers; the till's own otherwise. */
    async ask(question: string, language: string): Promise<AssistantReply> {
      const trimmed = question.trim().slice(0, QUESTION_LIMIT);
      if (context.online()) {
        try {
          return { source: "cloud", ...(await context.askCloud(trimmed, language)) };
        } catch {
          // The till still answers what it can.
        }
      }
      const answer = await tillAnswer(trimmed);
      return { source: "till", answer, tab: TAB_OF[answer.form] ?? null };
    },
  };
}

export type AssistantController = ReturnType<typeof createAssistantController>;
