import { useState, useSyncExternalStore, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button, Notice, TextField, Toolbar } from "@wendrilo/ui";
import type { ProductChooser } from "../../catalogue/product-chooser";
import { formatNumber } from "../../i18n/number-format";
import { nameIn } from "./chosen-products";

// Choosing the products a stocktake counts: found by name, SKU or barcode; the scanner's Enter adds the one
// product its code names.
export function StocktakeProducts({ chooser }: { chooser: ProductChooser }) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(chooser.subscribe, chooser.getState);
  const [typed, setTyped] = useState("");
  const [unknown, setUnknown] = useState<string | null>(null);
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const code = typed.trim();
    void chooser.enter(typed).then(() => {
      const after = chooser.getState();
      setTyped(after.query);
      setUnknown(after.hits.length === 0 && after.query !== "" && !after.failed ? code : null);
    });
  };
  const chosen = new Set(state.lines.map((l) => l.productUid)).size;
  return (
    <fieldset className="wn-stocktake-products">
      <legend>{t("stock.stocktake.chosen", { count: formatNumber(chosen, i18n.language) })}</legend>
      <Toolbar>
        <TextField
          label={t("stock.stocktake.choose")}
          type="search"
          name="stocktake-product"
          value={typed}
          onKeyDown={onKey}
          onChange={(text) => {
            setTyped(text);
            setUnknown(null);
            void chooser.find(text);
          }}
        />
      </Toolbar>
      {state.failed ? <Notice tone="error">{t("store.failed")}</Notice> : null}
      {unknown !== null ? (
        <Notice tone="error">{t("stock.stocktake.unknownScan", { text: unknown })}</Notice>
      ) : null}
      <ul className="wn-hit-list" data-list="product-hits" aria-label={t("stock.stocktake.choose")}>
        {state.hits.map((hit) => (
          <li key={hit.product.uid} data-product={hit.product.uid}>
            <Button variant="quiet" onClick={() => void chooser.pick(hit).then(() => setTyped(""))}>
              <bdi>{nameIn(i18n.language, { nameAr: hit.product.name_ar, nameEn: hit.product.name_en })}</bdi>
            </Button>
          </li>
        ))}
      </ul>
      <ul className="wn-hit-list" data-list="chosen-products" aria-label={t("stock.stocktake.products")}>
        {state.lines.map((line, index) => (
          <li key={`${line.productUid}/${line.unitUid ?? ""}`} data-product={line.productUid}>
            <bdi>{nameIn(i18n.language, line)}</bdi>
            <Button variant="quiet" aria-label={`${t("store.remove")} ${nameIn(i18n.language, line)}`} onClick={() => chooser.remove(index)}>
              {t("store.remove")}
            </Button>
          </li>
        ))}
      </ul>
    </fieldset>
  );
}
