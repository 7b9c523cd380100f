import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, DataTable, Notice, NumberField, Toolbar } from "@wendrilo/ui";
import type { ExpiringBatch } from "../../local-db/repository/stock-writes/batch-overview";
import { formatNumber } from "../../i18n/number-format";
import { DateText, QuantityText } from "../../i18n/shown-text";
import { expiryState } from "../../stock/expiry-state";
import { errorText } from "../purchases/error-text";
import { nameIn } from "./chosen-products";
import type { StoreSetup } from "../purchases/store-setup";

// Batches holding stock that expire within the chosen number of days (the shop's window at first), expired
// ones first, each with its write-off.
export function ExpiringStock({ setup }: { setup: StoreSetup }) {
  const { t, i18n } = useTranslation();
  const [days, setDays] = useState<number | null>(null);
  const [typed, setTyped] = useState("");
  const [batches, setBatches] = useState<ExpiringBatch[] | null>(null);
  const [message, setMessage] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    setup.stock.getExpiryWindowDays().then(
      (stored) => {
        if (!live) return;
        setDays(stored);
        setTyped(String(stored));
      },
      (error: unknown) => live && setMessage(errorText(t, error)),
    );
    return () => {
      live = false;
    };
  }, [setup, t]);

  const reload = useCallback(() => {
    if (days === null) return;
    setup.stock.listExpiringStock({ windowDays: days }).then(setBatches, (error: unknown) => setMessage(errorText(t, error)));
  }, [setup, days, t]);
  useEffect(reload, [reload]);

  const choose = (text: string) => {
    setTyped(text);
    if (/^\d{1,4}$/.test(text.trim())) setDays(Number(text.trim()));
  };
  const writeOff = (batchUid: string) =>
    setup.stock.writeOffBatch(batchUid).then(() => {
      setMessage(null);
      reload();
    }, (error: unknown) => setMessage(errorText(t, error)));
  const count = (value: number) => formatNumber(value, i18n.language);

  return (
    <div className="wn-expiring" data-view="expiring">
      <Toolbar>
        <NumberField label={t("stock.expiring.windowDays")} name="expiry-window" inputMode="numeric" value={typed} onChange={choose} />
      </Toolbar>
      {message ? <Notice tone="error">{message}</Notice> : null}
      <div data-table="expiring">
        <DataTable<ExpiringBatch>
          label={t("stock.views.expiring")}
          rows={batches ?? []}
          rowKey={(batch) => batch.batchUid}
          rowData={(batch) => ({ "data-batch": batch.batchNumber, "data-expiry": expiryState(batch.daysLeft).kind })}
          emptyText={batches === null ? t("app.loading") : t("stock.expiring.none", { days: count(days ?? 0) })}
          columns={[
            { key: "product", header: t("stock.product"), cell: (batch) => <bdi>{nameIn(i18n.language, batch)}</bdi> },
            { key: "batch", header: t("stock.batchNumber"), cell: (batch) => <bdi dir="ltr">{batch.batchNumber}</bdi> },
            { key: "expiry", header: t("stock.expiry"), cell: (batch) => <DateText at={batch.expiryDate} /> },
            {
              key: "left",
              header: t("stock.expiring.left"),
              cell: (batch) => {
                const state = expiryState(batch.daysLeft);
                return t(`stock.expiring.${state.kind}`, { days: state.days === null ? "" : count(state.days) });
              },
            },
            { key: "qty", header: t("stock.qty"), align: "end", cell: (batch) => <span data-figure="batch-qty"><QuantityText value={batch.qty} /></span> },
          ]}
          rowActions={
            setup.mayUpdateInventory
              ? {
                  header: t("stock.writeOff"),
                  cell: (batch) => (
                    <Button variant="quiet" onClick={() => void writeOff(batch.batchUid)}>
                      {t("stock.writeOff")}
                    </Button>
                  ),
                }
              : undefined
          }
        />
      </div>
    </div>
  );
}
