import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card, CellInput, DataTable, Notice, TextField, Toolbar } from "@wendrilo/ui";
import { QuantityText } from "../../i18n/shown-text";
import type { ReturnableLine } from "../../local-db/repository/stock-writes/supplier-returns";
import { errorText } from "./error-text";
import type { StoreSetup } from "./store-setup";
import { typedQty } from "./typed-number";

// Goods received from the supplier going back to them: a quantity per delivered line, and why.
export function SupplierReturn({ setup, supplierUid, lines, onDone }: { setup: StoreSetup; supplierUid: string; lines: ReturnableLine[]; onDone: () => void }) {
  const { t } = useTranslation();
  const [qty, setQty] = useState<Record<string, string>>({});
  const [reason, setReason] = useState("");
  const [failure, setFailure] = useState<string | null>(null);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const entries = [];
    for (const line of lines) {
      const text = qty[line.receipt_item_uid]?.trim() ?? "";
      if (text === "") continue;
      const value = typedQty(text);
      if (value === null) return setFailure(t("store.errors.NOT_POSITIVE_QTY"));
      entries.push({ receiptItemUid: line.receipt_item_uid, qty: value });
    }
    setup.actions.postSupplierReturn({ supplierUid, entries, reason }).then(() => {
      setQty({});
      setFailure(null);
      onDone();
    }, (error: unknown) => setFailure(errorText(t, error)));
  };
  return (
    <Card title={t("purchases.returns.title")}>
      <form onSubmit={submit} aria-label={t("purchases.returns.title")}>
        <div data-table="returnable">
          <DataTable<ReturnableLine>
            label={t("purchases.returns.title")}
            rows={lines}
            rowKey={(line) => line.receipt_item_uid}
            emptyText={t("purchases.returns.none")}
            columns={[
              { key: "product", header: t("purchases.orders.product"), cell: (line) => <bdi>{line.product_name}</bdi> },
              { key: "invoice", header: t("purchases.receipts.invoice"), cell: (line) => <bdi dir="ltr">{line.supplier_invoice_number ?? ""}</bdi> },
              { key: "left", header: t("purchases.orders.received"), align: "end", cell: (line) => <QuantityText value={line.qty_received - line.qty_returned} /> },
              {
                key: "qty",
                header: t("purchases.returns.qty"),
                cell: (line) => (
                  <CellInput
                    figure
                    name="return-qty"
                    label={`${t("purchases.returns.qty")}: ${line.product_name}`}
                    value={qty[line.receipt_item_uid] ?? ""}
                    onChange={(text) => setQty({ ...qty, [line.receipt_item_uid]: text })}
                  />
                ),
              },
            ]}
          />
        </div>
        <Toolbar>
          <TextField label={t("purchases.returns.reason")} name="return-reason" value={reason} onChange={setReason} />
          <Actions>
            <Button type="submit">{t("purchases.returns.post")}</Button>
          </Actions>
        </Toolbar>
        {failure ? <Notice tone="error">{failure}</Notice> : null}
      </form>
    </Card>
  );
}
