import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, DataTable, ListMore, Notice, Tabs, TextField, Toolbar } from "@wendrilo/ui";
import { LIST_PAGE, listMoreTexts } from "../../app/list-more-texts";
import type { ProductRow } from "../../local-db/repository/rows";
import { MoneyText, QuantityText } from "../../i18n/shown-text";
import { errorText } from "../purchases/error-text";
import type { StoreSetup } from "../purchases/store-setup";
import { BatchOverview } from "./batch-overview";
import { nameIn } from "./chosen-products";
import { ExpiringStock } from "./expiring-stock";
import { ProductStock } from "./product-stock";

const VIEWS = ["balances", "expiring", "batches"] as const;

// Stock at this branch: balances by product (one product's adjustment, movements and batches), batches near
// or past their expiry, and every batch.
export function InventoryTab({ setup }: { setup: StoreSetup }) {
  const { t } = useTranslation();
  const [view, setView] = useState<(typeof VIEWS)[number]>("balances");
  return (
    <Tabs idPrefix="wn-stock-view" label={t("tabs.inventory")} tabs={VIEWS.map((id) => ({ id, label: t(`stock.views.${id}`) }))} selected={view} onSelect={(id) => setView(id as typeof view)}>
      {view === "balances" ? <Balances setup={setup} /> : null}
      {view === "expiring" ? <ExpiringStock setup={setup} /> : null}
      {view === "batches" ? <BatchOverview setup={setup} /> : null}
    </Tabs>
  );
}

function Balances({ setup }: { setup: StoreSetup }) {
  const { t, i18n } = useTranslation();
  const [text, setText] = useState("");
  const [found, setFound] = useState<{ rows: { product: ProductRow; qty: number }[]; total: number } | null>(null);
  const [shown, setShown] = useState(LIST_PAGE);
  const [open, setOpen] = useState<ProductRow | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setup.stock.stockOf(text, shown).then((listing) => live && setFound(listing), (error: unknown) => live && setFailure(errorText(t, error)));
    return () => {
      live = false;
    };
  }, [setup, text, shown, open, t]);
  if (open) return <ProductStock setup={setup} product={open} onBack={() => setOpen(null)} />;
  return (
    <div data-view="balances">
      <Toolbar>
        <TextField label={t("stock.find")} type="search" name="stock-search" value={text} onChange={(typed) => (setText(typed), setShown(LIST_PAGE))} autoFocus />
      </Toolbar>
      {failure ? <Notice tone="error">{failure}</Notice> : null}
      <div data-table="stock">
        <DataTable
          label={t("stock.views.balances")}
          columns={[
            {
              key: "product",
              header: t("stock.product"),
              cell: ({ product }) => (
                <Button variant="quiet" onClick={() => setOpen(product)}>
                  <bdi>{nameIn(i18n.language, { nameAr: product.name_ar, nameEn: product.name_en })}</bdi>
                </Button>
              ),
            },
            { key: "on-hand", header: t("stock.onHand"), align: "end", cell: ({ qty }) => <span data-figure="on-hand"><QuantityText value={qty} /></span> },
            { key: "cost", header: t("stock.cost"), align: "end", cell: ({ product }) => <span data-figure="cost"><MoneyText minor={product.cost_price} /></span> },
          ]}
          rows={found?.rows ?? []}
          rowKey={({ product }) => product.uid}
          rowData={({ product }) => ({ "data-product": product.uid })}
          emptyText={found === null ? t("app.loading") : t("stock.none")}
        />
      </div>
      {found ? <ListMore {...listMoreTexts(t, i18n.language, found.rows.length, found.total)} onMore={() => setShown(shown + LIST_PAGE)} /> : null}
    </div>
  );
}
