import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, Card, DataTable, Notice, Stat, Stats } from "@wendrilo/ui";
import { tableCountText } from "../../app/list-more-texts";
import { DateTimeText, MoneyText } from "../../i18n/shown-text";
import { formatMinor } from "../../i18n/number-format";
import type { Row } from "../../local-db/statement-driver";
import type { LedgerEntry } from "../../local-db/repository/stock-writes/purchase-reads";
import type { ReturnableLine } from "../../local-db/repository/stock-writes/supplier-returns";
import { errorText } from "./error-text";
import { PurchasesView } from "./purchases-view";
import type { StoreSetup } from "./store-setup";
import type { SupplierDetail } from "./supplier-detail";
import { SupplierForm } from "./supplier-form";
import { SupplierPayment } from "./supplier-payment";
import { SupplierReturn } from "./supplier-return";

const PARTS = ["opening", "received", "returned", "paid", "balance"] as const;

// One supplier's account in place of the list: what the shop owes them and why, paying them, the prices they
// charged, and returning goods received from them.
export function SupplierAccount({ setup, uid, onBack }: { setup: StoreSetup; uid: string; onBack: () => void }) {
  const { t, i18n } = useTranslation();
  const [detail, setDetail] = useState<SupplierDetail | null>(null);
  const [ledger, setLedger] = useState<LedgerEntry[]>([]);
  const [prices, setPrices] = useState<Row[]>([]);
  const [returnable, setReturnable] = useState<ReturnableLine[]>([]);
  const [editing, setEditing] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const count = tableCountText(t, i18n.language);

  const reload = useCallback(() => {
    const { purchasing } = setup;
    Promise.all([purchasing.getSupplier(uid), purchasing.supplierLedger(uid), purchasing.getSupplierPriceHistory(uid), purchasing.listReturnableLines(uid)]).then(
      ([found, entries, history, lines]) => {
        setDetail(found as SupplierDetail | null);
        setLedger(entries);
        setPrices(history);
        setReturnable(lines);
      },
      (error: unknown) => setMessage(errorText(t, error)),
    );
  }, [setup, uid, t]);
  useEffect(reload, [reload]);

  if (!detail) {
    return (
      <PurchasesView title={t("routes.purchases")} onBack={onBack}>
        {message ? <Notice tone="error">{message}</Notice> : <p role="status">{t("app.loading")}</p>}
      </PurchasesView>
    );
  }
  const archive = () => setup.actions.archiveSupplier(uid).then(onBack, (error: unknown) => setMessage(errorText(t, error)));
  return (
    <PurchasesView
      title={<bdi>{detail.name}</bdi>}
      subtitle={t("purchases.suppliers.ledger")}
      onBack={onBack}
      actions={
        setup.mayManagePurchasing ? (
          <>
            <Button onClick={() => setEditing(true)}>{t("purchases.suppliers.edit")}</Button>
            <Button variant="danger" onClick={archive}>
              {t("purchases.suppliers.archive")}
            </Button>
          </>
        ) : null
      }
    >
      {message ? <Notice tone="error">{message}</Notice> : null}
      <Stats>
        {PARTS.map((part) => (
          <Stat key={part} data-figure={part} label={t(`purchases.balance.${part}`)} value={formatMinor(detail.balance[part], i18n.language)} />
        ))}
      </Stats>
      {setup.mayManagePurchasing ? <SupplierPayment setup={setup} supplier={detail} onPaid={reload} /> : null}
      <Card title={t("purchases.suppliers.ledger")}>
        <div data-table="ledger">
          <DataTable<LedgerEntry>
            label={t("purchases.suppliers.ledger")}
            rows={ledger}
            rowKey={(entry) => `${entry.kind}-${entry.uid}`}
            emptyText={t("purchases.suppliers.noLedger")}
            countText={count}
            columns={[
              { key: "at", header: t("purchases.orders.date"), cell: (entry) => <DateTimeText at={entry.at} /> },
              { key: "kind", header: t("purchases.suppliers.entry"), cell: (entry) => t(`purchases.ledger.${entry.kind}`) },
              {
                key: "reference",
                header: t("purchases.receipts.invoice"),
                cell: (entry) => (
                  <>
                    <bdi dir="ltr">{entry.reference ?? ""}</bdi> <bdi dir="ltr">{entry.invoiceNumber ?? ""}</bdi>
                  </>
                ),
              },
              { key: "amount", header: t("purchases.payment.amount"), align: "end", cell: (entry) => <MoneyText minor={entry.amount} /> },
            ]}
          />
        </div>
      </Card>
      <Card title={t("purchases.suppliers.prices")}>
        <div data-table="prices">
          <DataTable<Row>
            label={t("purchases.suppliers.prices")}
            rows={prices}
            rowKey={(row) => `${String(row.product_uid)}-${String(row.received_at)}-${String(row.unit_cost)}`}
            emptyText={t("purchases.suppliers.noPrices")}
            countText={count}
            columns={[
              { key: "product", header: t("purchases.orders.product"), cell: (row) => <bdi>{String(row.name_ar)}</bdi> },
              { key: "at", header: t("purchases.receipts.at"), cell: (row) => <DateTimeText at={String(row.received_at)} /> },
              { key: "cost", header: t("purchases.orders.cost"), align: "end", cell: (row) => <MoneyText minor={Number(row.unit_cost)} /> },
              { key: "base", header: t("purchases.receive.cost"), align: "end", cell: (row) => <MoneyText minor={Number(row.base_unit_cost)} /> },
            ]}
          />
        </div>
      </Card>
      {setup.mayManagePurchasing && returnable.length > 0 ? <SupplierReturn setup={setup} supplierUid={uid} lines={returnable} onDone={reload} /> : null}
      {editing ? (
        <SupplierForm
          setup={setup}
          existing={detail}
          onDone={() => {
            setEditing(false);
            reload();
          }}
        />
      ) : null}
    </PurchasesView>
  );
}
