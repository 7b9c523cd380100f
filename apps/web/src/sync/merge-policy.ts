// Which columns a pulled event may change, which tables only grow, and which
// columns are merged from both copies instead of overwritten.
import { branchScopedTables } from "../local-db/schema/tables";
import { isBranchDocumentKey, mergeBranchDocuments } from "./branch-documents";
import { laterUpdatedAt, mergeTableOrderItems, tableOrderAmount } from "./table-order-merge";

export type RowValues = Readonly<Record<string, unknown>>;

export interface MergeInput {
  held: RowValues;
  incoming: RowValues;
  /** The incoming values with the mergers run so far applied. */
  merged: RowValues;
  incomingIsNewer: boolean;
}

/** The merged value of a column; undefined leaves the incoming value (or its absence) as it is. */
export type ColumnMerger = (input: MergeInput) => unknown;

export interface MergePolicy {
  /** Written only when the row is inserted, in every table. */
  insertOnlyEverywhere: readonly string[];
  insertOnlyColumns: Readonly<Record<string, readonly string[]>>;
  /** Inserted once, never updated, never deleted by an event. */
  appendOnlyTables: ReadonlySet<string>;
  columnMergers: Readonly<Record<string, Readonly<Record<string, ColumnMerger>>>>;
  /** Which held rows of a table with mergers are merged; the others follow the newer-wins rule. All of them when absent. */
  mergedRows?: Readonly<Record<string, (held: RowValues) => boolean>>;
}

// The order's money is the sum of its lines, so it follows the merged lines.
const orderMoney: ColumnMerger = ({ incoming, merged }) => ("items" in incoming ? tableOrderAmount(merged.items) : undefined);

const tableOrderMergers: Record<string, ColumnMerger> = {
  items: ({ held, incoming, incomingIsNewer }) =>
    "items" in incoming
      ? JSON.stringify(
          incomingIsNewer ? mergeTableOrderItems(incoming.items, held.items) : mergeTableOrderItems(held.items, incoming.items),
        )
      : undefined,
  updated_at: ({ held, incoming }) => ("updated_at" in incoming ? laterUpdatedAt(held.updated_at, incoming.updated_at) : undefined),
  subtotal: orderMoney,
  total: orderMoney,
};

// A document of branch parts is joined branch by branch, whichever copy is newer.
const branchDocumentMergers: Record<string, ColumnMerger> = {
  value: ({ held, incoming, incomingIsNewer }) =>
    "value" in incoming
      ? incomingIsNewer ? mergeBranchDocuments(incoming.value, held.value) : mergeBranchDocuments(held.value, incoming.value)
      : undefined,
  updated_at: ({ held, incoming }) => ("updated_at" in incoming ? laterUpdatedAt(held.updated_at, incoming.updated_at) : undefined),
};

export const DEFAULT_MERGE_POLICY: MergePolicy = {
  insertOnlyEverywhere: ["uid", "tenant_id", "created_at"],
  insertOnlyColumns: {
    product_units: ["product_uid"],
    invoices: ["invoice_number", "currency", "sold_at", "device_uid"],
    invoice_items: ["invoice_uid", "product_uid"],
    invoice_payments: ["invoice_uid"],
  },
  appendOnlyTables: new Set(["stock_movements", "staff_login_attempts"]),
  columnMergers: { table_orders: tableOrderMergers, store_settings: branchDocumentMergers },
  mergedRows: { store_settings: (held) => isBranchDocumentKey(held.key) },
};

/** Tables whose rows belong to a branch; a pulled row without one belongs to the shop's main branch. */
export const BRANCH_SCOPED_TABLES: ReadonlySet<string> = new Set(branchScopedTables);

export function insertOnly(policy: MergePolicy, table: string): ReadonlySet<string> {
  return new Set([...policy.insertOnlyEverywhere, ...(policy.insertOnlyColumns[table] ?? [])]);
}
