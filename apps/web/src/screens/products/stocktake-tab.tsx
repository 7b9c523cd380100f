import { useCallback, useEffect, useMemo, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card, DataTable, FormGrid, ListMore, Notice, SelectField, TextField } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import type { Counted } from "../../local-db/repository/counted";
import { StocktakeOverlapError } from "../../local-db/repository/stock-writes/stock-errors";
import type { StocktakeScope } from "../../local-db/repository/stock-writes/stocktakes";
import { createProductChooser } from "../../catalogue/product-chooser";
import type { Row } from "../../local-db/statement-driver";
import { stocktakeStatus } from "../../local-db/repository/stock-writes/stocktakes";
import { errorText } from "../purchases/error-text";
import type { StoreSetup } from "../purchases/store-setup";
import { DateTimeText } from "../../i18n/shown-text";
import { formatNumber } from "../../i18n/number-format";
import { CountSheet } from "./count-sheet";
import { nameIn } from "./chosen-products";
import { StocktakeProducts } from "./stocktake-products";
import { STOCKTAKE_STATUSES, enumText } from "../../i18n/enumerations";

const text = (value: unknown) => (typeof value === "string" ? value : "");

// Stocktake sessions: the list, starting one over all products, a category or chosen products, and counting one.
export function StocktakeTab({ setup }: { setup: StoreSetup }) {
  const { t, i18n } = useTranslation();
  const [sessions, setSessions] = useState<Counted>({ rows: [], total: 0 });
  const [shown, setShown] = useState(LIST_PAGE);
  const [open, setOpen] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const reload = useCallback(() => {
    setup.stock.listStocktakes(shown).then(setSessions, (error: unknown) => setMessage(errorText(t, error)));
  }, [setup, shown, t]);
  useEffect(reload, [reload]);
  if (open)
    return (
      <CountSheet
        setup={setup}
        sessionUid={open}
        onBack={() => {
          setOpen(null);
          reload();
        }}
      />
    );
  return (
    <>
      {setup.mayStocktake ? <StartForm setup={setup} onStarted={setOpen} /> : null}
      {message ? <Notice tone="error">{message}</Notice> : null}
      <div data-table="stocktakes">
        <DataTable<Row>
          label={t("tabs.stocktake")}
          rows={sessions.rows}
          rowKey={(session) => String(session.uid)}
          rowData={(session) => ({ "data-status": stocktakeStatus(session.status) })}
          onRowClick={(session) => setOpen(String(session.uid))}
          emptyText={t("stock.stocktake.none")}
          columns={[
            { key: "started", header: t("stock.stocktake.startedAt"), cell: (session) => <DateTimeText at={String(session.started_at)} /> },
            { key: "status", header: t("stock.stocktake.status"), cell: (session) => enumText(t, STOCKTAKE_STATUSES, stocktakeStatus(session.status)) },
            { key: "notes", header: t("stock.notes"), cell: (session) => <bdi>{text(session.notes)}</bdi> },
          ]}
          rowActions={{
            header: t("stock.stocktake.open"),
            cell: (session) => (
              <Button variant="quiet" onClick={() => setOpen(String(session.uid))}>
                {t("stock.stocktake.open")}
              </Button>
            ),
          }}
        />
      </div>
      <ListMore {...listMoreTexts(t, i18n.language, sessions.rows.length, sessions.total)} onMore={() => setShown(shown + LIST_PAGE)} />
    </>
  );
}

// The scope select's values: these two, or a category's uid after CATEGORY.
const ALL = "all";
const CHOSEN = "products";
const CATEGORY = "category:";

function StartForm({ setup, onStarted }: { setup: StoreSetup; onStarted: (uid: string) => void }) {
  const { t, i18n } = useTranslation();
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
    setup.stock.startStocktake({ scope: chosen, notes, confirmOverlap }).then(
      (session) => onStarted(session.uid),
      (error: unknown) => {
        if (error instanceof StocktakeOverlapError)
          setOverlap(t("stock.stocktake.overlap", { count: formatNumber(error.productCount, i18n.language), sessions: formatNumber(error.sessionUids.length, i18n.language) }));
        else setFailure(errorText(t, error));
      },
    );
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    setOverlap(null);
    setFailure(null);
    start(false);
  };
  return (
    <Card title={t("stock.stocktake.start")}>
      <form onSubmit={submit} aria-label={t("stock.stocktake.start")}>
        <FormGrid>
          <SelectField label={t("stock.stocktake.scope")} name="stocktake-scope" value={scope} onChange={setScope}>
            <option value={ALL}>{t("stock.stocktake.all")}</option>
            <option value={CHOSEN}>{t("stock.stocktake.products")}</option>
            {categories.map((c) => (
              <option key={String(c.uid)} value={CATEGORY + String(c.uid)}>
                {nameIn(i18n.language, { nameAr: text(c.name_ar), nameEn: text(c.name_en) })}
              </option>
            ))}
          </SelectField>
          <TextField label={t("stock.notes")} name="stocktake-notes" value={notes} onChange={setNotes} />
        </FormGrid>
        {scope === CHOSEN ? <StocktakeProducts chooser={chooser} /> : null}
        {failure ? <Notice tone="error">{failure}</Notice> : null}
        {overlap ? (
          <div role="alertdialog" aria-label={t("stock.stocktake.start")}>
            <Notice tone="warning">
              <p>{overlap}</p>
              <Actions>
                <Button variant="primary" onClick={() => start(true)}>
                  {t("stock.stocktake.startAnyway")}
                </Button>
                <Button onClick={() => setOverlap(null)}>{t("store.back")}</Button>
              </Actions>
            </Notice>
          </div>
        ) : (
          <Actions>
            <Button type="submit" variant="primary" name="start-stocktake">
              {t("stock.stocktake.start")}
            </Button>
          </Actions>
        )}
      </form>
    </Card>
  );
}
