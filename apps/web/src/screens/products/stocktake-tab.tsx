import { useCallback, useEffect, useMemo, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { StocktakeOverlapError } from "../../local-db/repository/stock-writes/stock-errors";
import type { StocktakeScope } from "../../local-db/repository/stock-writes/stocktakes";
import { createProductChooser } from "../../catalogue/product-chooser";
import type { Row } from "../../local-db/statement-driver";
import { stocktakeStatus } from "../../local-db/repository/stock-writes/stocktakes";
import { errorText } from "../purchases/error-text";
import type { StoreSetup } from "../purchases/store-setup";
import { DateTimeText } from "../../i18n/shown-text";
import { CountSheet } from "./count-sheet";
import { StocktakeProducts } from "./stocktake-products";
import { STOCKTAKE_STATUSES, enumText } from "../../i18n/enumerations";

// Stocktake sessions: the list, starting one over all products, a category or chosen products, and counting one.
export function StocktakeTab({ setup }: { setup: StoreSetup }) {
  const { t } = useTranslation();
  const [sessions, setSessions] = useState<Row[]>([]);
  const [open, setOpen] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const reload = useCallback(() => {
    setup.stock.listStocktakes().then(setSessions, (error: unknown) => setMessage(errorText(t, error)));
  }, [setup, t]);
  useEffect(reload, [reload]);
  if (open) return <CountSheet setup={setup} sessionUid={open} onBack={() => { setOpen(null); reload(); }} />;
  return (
    <div role="tabpanel">
      {setup.mayStocktake ? <StartForm setup={setup} onStarted={setOpen} /> : null}
      {message ? <p role="alert">{message}</p> : null}
      <table className="wn-table" data-table="stocktakes">
        <tbody>
          {sessions.map((session) => {
            const status = stocktakeStatus(session.status);
            return (
              <tr key={String(session.uid)} data-status={status}>
                <td><DateTimeText at={String(session.started_at)} /></td>
                <td>{enumText(t, STOCKTAKE_STATUSES, status)}</td>
                <td>{String(session.notes ?? "")}</td>
                <td><button type="button" onClick={() => setOpen(String(session.uid))}>{t("stock.stocktake.open")}</button></td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}

// The scope select's values: these two, or a category's uid after CATEGORY.
const ALL = "all";
const CHOSEN = "products";
const CATEGORY = "category:";

function StartForm({ setup, onStarted }: { setup: StoreSetup; onStarted: (uid: string) => void }) {
  const { t } = useTranslation();
  const [categories, setCategories] = useState<Row[]>([]);
  const [scope, setScope] = useState(ALL);
  const chooser = useMemo(() => createProductChooser(setup.stock), [setup]);
  const [notes, setNotes] = useState("");
  const [overlap, setOverlap] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    void setup.stock.listCategories().then(setCategories);
  }, [setup]);
  const start = (confirmOverlap: boolean) => {
    const chosen: StocktakeScope =
      scope === CHOSEN
        ? { kind: "products", productUids: [...new Set(chooser.getState().lines.map((l) => l.productUid))] }
        : scope.startsWith(CATEGORY)
          ? { kind: "category", categoryUid: scope.slice(CATEGORY.length) }
          : { kind: "all" };
    if (chosen.kind === "products" && chosen.productUids.length === 0) return setFailure(t("stock.stocktake.noneChosen"));
    setup.stock.startStocktake({ scope: chosen, notes, confirmOverlap }).then((session) => onStarted(session.uid), (error: unknown) => {
      if (error instanceof StocktakeOverlapError) setOverlap(t("stock.stocktake.overlap", { count: error.productCount, sessions: error.sessionUids.length }));
      else setFailure(errorText(t, error));
    });
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    setOverlap(null);
    setFailure(null);
    start(false);
  };
  return (
    <form onSubmit={submit} className="wn-form" aria-label={t("stock.stocktake.start")}>
      <label>
        {t("stock.stocktake.scope")}{" "}
        <select name="stocktake-scope" value={scope} onChange={(e) => setScope(e.target.value)}>
          <option value={ALL}>{t("stock.stocktake.all")}</option>
          <option value={CHOSEN}>{t("stock.stocktake.products")}</option>
          {categories.map((c) => <option key={String(c.uid)} value={CATEGORY + String(c.uid)}>{String(c.name_ar)}</option>)}
        </select>
      </label>
      {scope === CHOSEN ? <StocktakeProducts chooser={chooser} /> : null}
      <label>{t("stock.notes")} <input value={notes} onChange={(e) => setNotes(e.target.value)} /></label>
      <button type="submit" name="start-stocktake">{t("stock.stocktake.start")}</button>
      {failure ? <p role="alert">{failure}</p> : null}
      {overlap ? (
        <div role="alertdialog" aria-label={t("stock.stocktake.start")}>
          <p>{overlap}</p>
          <button type="button" onClick={() => start(true)}>{t("stock.stocktake.startAnyway")}</button>
          <button type="button" onClick={() => setOverlap(null)}>{t("store.back")}</button>
        </div>
      ) : null}
    </form>
  );
}
