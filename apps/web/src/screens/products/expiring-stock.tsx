import { useCallback, useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ExpiringBatch } from "../../local-db/repository/stock-writes/batch-overview";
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

  return (
    <div className="wn-expiring" data-view="expiring">
      <label>
        {t("stock.expiring.windowDays")}{" "}
        <input name="expiry-window" dir="ltr" inputMode="numeric" value={typed} onChange={(e) => choose(e.target.value)} />
      </label>
      {message ? <p role="alert">{message}</p> : null}
      {batches !== null && batches.length === 0 ? <p role="status">{t("stock.expiring.none", { days })}</p> : null}
      <table className="wn-table" data-table="expiring">
        <thead>
          <tr>
            <th scope="col">{t("stock.product")}</th>
            <th scope="col">{t("stock.batchNumber")}</th>
            <th scope="col">{t("stock.expiry")}</th>
            <th scope="col">{t("stock.expiring.left")}</th>
            <th scope="col">{t("stock.qty")}</th>
          </tr>
        </thead>
        <tbody>
          {(batches ?? []).map((batch) => {
            const state = expiryState(batch.daysLeft);
            return (
              <tr key={batch.batchUid} data-batch={batch.batchNumber} data-expiry={state.kind}>
                <td>{nameIn(i18n.language, batch)}</td>
                <td><bdi dir="ltr">{batch.batchNumber}</bdi></td>
                <td><bdi dir="ltr">{batch.expiryDate}</bdi></td>
                <td>{t(`stock.expiring.${state.kind}`, { days: state.days })}</td>
                <td data-figure="batch-qty"><bdi dir="ltr">{batch.qty}</bdi></td>
                {setup.mayUpdateInventory ? (
                  <td><button type="button" onClick={() => void writeOff(batch.batchUid)}>{t("stock.writeOff")}</button></td>
                ) : null}
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
