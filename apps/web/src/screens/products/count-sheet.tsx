import { useEffect, useMemo, useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { createStocktakeCounter, type CounterLine, type ScanNotice } from "../../stock/stocktake-counter";
import { errorText } from "../purchases/error-text";
import type { StoreSetup } from "../purchases/store-setup";
import { typedQty } from "../purchases/typed-number";
import { QuantityText } from "../../i18n/shown-text";
import { formatMinor, formatNumber } from "../../i18n/number-format";
import { Actions, Button, CellInput, EmptyRow, Notice, Stat, Stats, TableFrame, TextField, Toolbar } from "@wendrilo/ui";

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
  const [message, setMessage] = useState<{ done: boolean; text: string } | null>(null);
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
    work.then(
      () => setMessage({ done: true, text: t(done) }),
      (error: unknown) => setMessage({ done: false, text: errorText(t, error) }),
    );
  const { summary } = state;
  const figure = (value: number) => formatNumber(value, i18n.language);
  return (
    <div className="wn-count-sheet">
      <form onSubmit={onScan} aria-label={t("stock.stocktake.scan")}>
        <Toolbar>
          {setup.mayStocktake ? (
            <>
              <TextField label={t("stock.stocktake.scan")} name="stocktake-scan" dir="ltr" value={scan} onChange={setScan} autoFocus />
              <Button onClick={() => void counter.undo()} disabled={!state.canUndo}>
                {t("stock.stocktake.undo")}
              </Button>
            </>
          ) : null}
          <Actions>
            <Button data-action="back" onClick={onBack}>
              {t("store.back")}
            </Button>
          </Actions>
        </Toolbar>
      </form>
      {state.notice ? (
        <Notice tone={state.notice.kind === "added" || state.notice.kind === "undone" ? "info" : "warning"} data-notice={state.notice.kind}>
          {noticeText(t, state.notice, state.lines, i18n.language)}
        </Notice>
      ) : null}
      <p data-figure="progress">
        {t("stock.stocktake.progress", { counted: figure(summary.counted), lines: figure(summary.lines), percent: figure(Math.round(summary.progress * 100)) })}
      </p>
      <Stats>
        <Stat data-figure="shortage" label={t("stock.stocktake.shortage", { count: figure(summary.shortages) })} value={formatMinor(summary.shortageValue, i18n.language)} />
        <Stat data-figure="surplus" label={t("stock.stocktake.surplus", { count: figure(summary.surpluses) })} value={formatMinor(summary.surplusValue, i18n.language)} />
        <Stat data-figure="net" label={t("stock.stocktake.net")} value={formatMinor(summary.netValue, i18n.language)} />
      </Stats>
      <TableFrame>
        <table data-table="count-lines" aria-label={t("stock.stocktake.counted")}>
          <thead>
            <tr>
              <th scope="col">{t("stock.product")}</th>
              <th scope="col" className="wn-end">
                {t("stock.stocktake.expected")}
              </th>
              <th scope="col" className="wn-end">
                {t("stock.stocktake.counted")}
              </th>
              <th scope="col" className="wn-end">
                {t("stock.stocktake.variance")}
              </th>
            </tr>
          </thead>
          <tbody>
            {state.lines.length === 0 ? (
              <EmptyRow columns={4}>{t("stock.stocktake.noLines")}</EmptyRow>
            ) : null}
            {state.lines.map((line) => (
              <CountRow key={line.uid} line={line} may={setup.mayStocktake} onCount={(qty, recount) => void counter.setCount(line.uid, qty, recount)} />
            ))}
          </tbody>
        </table>
      </TableFrame>
      {message ? <Notice tone={message.done ? "success" : "error"}>{message.text}</Notice> : null}
      {setup.mayStocktake ? (
        <Actions>
          <Button variant="primary" name="post-stocktake" onClick={() => finish(counter.post(), "stock.stocktake.posted")}>
            {t("stock.stocktake.post")}
          </Button>
          <Button variant="danger" onClick={() => finish(counter.cancel(), "stock.stocktake.canceled")}>
            {t("stock.stocktake.cancel")}
          </Button>
        </Actions>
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
      <td>
        <bdi>{i18n.language === "ar" ? line.nameAr : line.nameEn || line.nameAr}</bdi>
      </td>
      <td className="wn-end">
        <QuantityText value={line.stockAtCount ?? line.systemQty} />
      </td>
      <td className="wn-end">
        {may ? (
          <CellInput figure className="wn-count-input" label={t("stock.stocktake.counted")} value={shown} onChange={setTyped} onBlur={commit} onKeyDown={(e) => e.key === "Enter" && commit()} />
        ) : line.countedQty === null ? null : (
          <QuantityText value={line.countedQty} />
        )}
      </td>
      <td className="wn-end">
        {line.stockAtCount === null && may ? (
          <Button variant="quiet" onClick={() => onCount(line.countedQty, true)}>
            {t("stock.stocktake.recount")}
          </Button>
        ) : line.variance.kind === "pending" ? (
          t("stock.stocktake.pending")
        ) : (
          <QuantityText value={line.variance.qty} />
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
