// Which invoices count: one deleted, or voided by the cloud, counts nowhere (not as sold, not as owed),
// nor do its payments and returns. Every read of sales, debts and returns asks this one rule.
export const countedInvoice = (alias: string): string => `${alias}."deleted_at" IS NULL AND ${alias}."status" IS NOT 'voided'`;
