import { useEffect, useMemo, useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { createStocktakeCounter, type CounterLine, type ScanNotice } from "../../stock/stocktake-counter";
import { errorText } from "../purchases/error-text";
import type { StoreSetup } from "../purchases/store-setup";
import { typedQty } from "../purchases/typed-number";
import { MoneyText, QuantityText } from "../../i18n/shown-text";

// Counting one session: the scanner's box adds a scanned unit to its line, counts may be typed, and the
// session is posted or cancelled.
export function CountSheet({ setup, sessionUid, onBack }: { setup: StoreSetup; sessionUid: string; onBack: () => void }) {
  const { t, i18n } = useTranslation();
  const counter = useMemo(
    () => createStocktakeCounter({ repo: setup.stock, sessionUid, currency: setup.currency }),
    [setup, sessionUid],
  );
  const state = useSyncExternalStore(counter.subscribe, counter.getState);
  const [scan, setScan] = useState("");
  const [message, setMessage] = useState<string | null>(null);
  useEffect(() => {
    void counter.load();
  }, [counter]);

  const onScan = (event: FormEvent) => {
    event.preventDefault();
    const text = scan;
    setScan("");
    void counter.scan(text);
  };
  const finish = (work: Promise<unknown>, done: string) =>
    work.then(() => setMessage(t(done)), (error: unknown) => setMessage(errorText(t, error)));
  const { summary } = state;
  return (
    <div className="wn-count-sheet">
      <button type="button" onClick={onBack}>{t("store.back")}</button>
      <form onSubmit={onScan} aria-label={t("stock.stocktake.scan")}>
        <label>{t("stock.stocktake.scan")} <input name="stocktake-scan" dir="ltr" value={scan} onChange={(e) => setScan(e.target.value)} autoFocus /></label>
        <button type="button" onClick={() => void counter.undo()} disabled={!state.canUndo}>{t("stock.stocktake.undo")}</button>
      </form>
      {state.notice ? <p role="status" data-notice={state.notice.kind}>{noticeText(t, state.notice, state.lines, i18n.language)}</p> : null}
      <p data-figure="progress">
        {t("stock.stocktake.progress", { counted: summary.counted, lines: summary.lines, percent: Math.round(summary.progress * 100) })}
      </p>
      <dl className="wn-figures">
        <div className="wn-figure" data-figure="shortage"><dt>{t("stock.stocktake.shortage", { count: summary.shortages })}</dt><dd><MoneyText minor={summary.shortageValue} /></dd></div>
        <div className="wn-figure" data-figure="surplus"><dt>{t("stock.stocktake.surplus", { count: summary.surpluses })}</dt><dd><MoneyText minor={summary.surplusValue} /></dd></div>
        <div className="wn-figure" data-figure="net"><dt>{t("stock.stocktake.net")}</dt><dd><MoneyText minor={summary.netValue} /></dd></div>
      </dl>
      <table className="wn-table" data-table="count-lines">
        <thead>
          <tr>
            <th scope="col">{t("stock.product")}</th>
            <th scope="col">{t("stock.stocktake.expected")}</th>
            <th scope="col">{t("stock.stocktake.counted")}</th>
            <th scope="col">{t("stock.stocktake.variance")}</th>
          </tr>
        </thead>
        <tbody>
          {state.lines.map((line) => (
            <CountRow key={line.uid} line={line} may={setup.mayStocktake} onCount={(qty, recount) => void counter.setCount(line.uid, qty, recount)} />
          ))}
        </tbody>
      </table>
      {message ? <p role="alert">{message}</p> : null}
      {setup.mayStocktake ? (
        <>
          <button type="button" name="post-stocktake" onClick={() => finish(counter.post(), "stock.stocktake.posted")}>{t("stock.stocktake.post")}</button>
          <button type="button" onClick={() => finish(counter.cancel(), "stock.stocktake.canceled")}>{t("stock.stocktake.cancel")}</button>
        </>
      ) : null}
    </div>
  );
}

function CountRow({ line, may, onCount }: { line: CounterLine; may: boolean; onCount: (qty: number | null, recount: boolean) => void }) {
  const { t, i18n } = useTranslation();
  const [typed, setTyped] = useState<string | null>(null);
  const shown = typed ?? (line.countedQty === null ? "" : String(line.countedQty));
  const commit = () => {
    if (typed === null) return;
    const qty = typed.trim() === "" ? null : typedQty(typed);
    setTyped(null);
    if (qty === null && typed.trim() !== "") return;
    onCount(qty, false);
  };
  return (
    <tr data-line={line.productUid} data-variance={line.variance.kind}>
      <td>{i18n.language === "ar" ? line.nameAr : line.nameEn || line.nameAr}</td>
      <td><QuantityText value={line.stockAtCount ?? line.systemQty} /></td>
      <td>
        {may ? (
          <input aria-label={t("stock.stocktake.counted")} dir="ltr" inputMode="decimal" value={shown} onChange={(e) => setTyped(e.target.value)} onBlur={commit} onKeyDown={(e) => e.key === "Enter" && commit()} />
        ) : (
          line.countedQty === null ? null : <QuantityText value={line.countedQty} />
        )}
      </td>
      <td>
        {line.stockAtCount === null ? (
          <button type="button" onClick={() => onCount(line.countedQty, true)}>{t("stock.stocktake.recount")}</button>
        ) : (
          line.variance.kind === "pending" ? t("stock.stocktake.pending") : <QuantityText value={line.variance.qty} />
        )}
      </td>
    </tr>
  );
}

function noticeText(t: ReturnType<typeof useTranslation>["t"], notice: ScanNotice, lines: CounterLine[], language: string): string {
  switch (notice.kind) {
    case "added":
    case "undone": {
      const line = lines.find((l) => l.uid === notice.lineUid);
      const name = line ? (language === "ar" ? line.nameAr : line.nameEn || line.nameAr) : "";
      return notice.kind === "added" ? t("stock.stocktake.added", { name, amount: notice.amount }) : t("stock.stocktake.undone", { name });
    }
    case "unknown":
      return t("stock.stocktake.unknownScan", { text: notice.text });
    case "outOfScope":
      return t("stock.stocktake.outOfScope", { name: language === "ar" ? notice.nameAr : notice.nameEn || notice.nameAr });
    case "badFactor":
      return t("stock.stocktake.badFactor");
    case "failed":
      return t("stock.stocktake.scanFailed", { reason: errorText(t, notice.error) });
  }
}
