import { useState, useSyncExternalStore, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ProductChooser } from "../../catalogue/product-chooser";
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
  return (
    <fieldset className="wn-stocktake-products">
      <legend>{t("stock.stocktake.chosen", { count: new Set(state.lines.map((l) => l.productUid)).size })}</legend>
      <label>
        {t("stock.stocktake.choose")}{" "}
        <input
          type="search"
          name="stocktake-product"
          value={typed}
          onKeyDown={onKey}
          onChange={(e) => {
            setTyped(e.target.value);
            setUnknown(null);
            void chooser.find(e.target.value);
          }}
        />
      </label>
      {state.failed ? <p role="alert">{t("store.failed")}</p> : null}
      {unknown !== null ? <p role="alert">{t("stock.stocktake.unknownScan", { text: unknown })}</p> : null}
      <ul className="wn-list" data-list="product-hits">
        {state.hits.map((hit) => (
          <li key={hit.product.uid} data-product={hit.product.uid}>
            <button type="button" className="wn-link" onClick={() => void chooser.pick(hit).then(() => setTyped(""))}>
              <bdi>{nameIn(i18n.language, { nameAr: hit.product.name_ar, nameEn: hit.product.name_en })}</bdi>
            </button>
          </li>
        ))}
      </ul>
      <ul className="wn-list" data-list="chosen-products">
        {state.lines.map((line, index) => (
          <li key={`${line.productUid}/${line.unitUid ?? ""}`} data-product={line.productUid}>
            <bdi>{nameIn(i18n.language, line)}</bdi>{" "}
            <button type="button" onClick={() => chooser.remove(index)}>{t("store.remove")}</button>
          </li>
        ))}
      </ul>
    </fieldset>
  );
}
