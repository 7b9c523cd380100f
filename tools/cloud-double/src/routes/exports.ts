import { exportCsvSchema, exportManifestSchema } from "@wendrilo/web/cloud/contract/exports";
import type { Context } from "../http.js";
import { manifest } from "../sync-log.js";
import { forShop, refusal, reply, route, rowsOf, type ShopCaller } from "./answer.js";

// Each data set is one synced table; its CSV holds the table's current rows.
function cell(value: unknown): string {
  if (value === null || value === undefined) return "";
  const raw = typeof value === "object" ? JSON.stringify(value) : String(value);
  // A text cell a spreadsheet would run as a formula is kept as text; numbers stay numbers.
  const safe = typeof value === "string" && /^[=+\-@\t\r]/.test(raw) ? `'${raw}` : raw;
  return /[",\r\n]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
}

export function toCsv(rows: Record<string, unknown>[]): string {
  const columns = [...new Set(rows.flatMap((row) => Object.keys(row)))].sort((a, b) => (a === "uid" ? -1 : b === "uid" ? 1 : a < b ? -1 : 1));
  return [columns.join(","), ...rows.map((row) => columns.map((column) => cell(row[column])).join(","))].join("\r\n") + "\r\n";
}

function datasets(_ctx: Context, { tenant }: ShopCaller) {
  const { version, tables } = manifest(tenant);
  return reply(exportManifestSchema, { version, datasets: tables.map((t) => ({ key: t.table, rows: t.rows })) });
}

function dataset(ctx: Context, { tenant }: ShopCaller) {
  const key = ctx.params[0] ?? "";
  if (!manifest(tenant).tables.some((t) => t.table === key)) return refusal(404, "export_not_found", "No such data set.", "لا توجد مجموعة بيانات بهذا الاسم.");
  return { status: 200, text: exportCsvSchema.parse(toCsv(rowsOf(tenant, key))) };
}

export const exportRoutes = [route("GET", "/api/exports", forShop(datasets)), route("GET", "/api/exports/{x}", forShop(dataset))];
