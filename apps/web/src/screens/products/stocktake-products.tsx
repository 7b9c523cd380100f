import { useEffect, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ProductRow } from "../../local-db/repository/rows";
import { errorText } from "../purchases/error-text";
import type { StoreSetup } from "../purchases/store-setup";

const HITS = 20;

// Choosing the products a stocktake counts: found by name, SKU or barcode; the scanner's Enter adds the
// first product found and clears the box for the next scan.
export function StocktakeProducts({ setup, chosen, onChange }: { setup: StoreSetup; chosen: ProductRow[]; onChange: (chosen: ProductRow[]) => void }) {
  const { t, i18n } = useTranslation();
  const [text, setText] = useState("");
  const [hits, setHits] = useState<ProductRow[]>([]);
  const [message, setMessage] = useState<string | null>(null);
  const name = (p: ProductRow) => (i18n.language === "ar" ? p.name_ar : p.name_en || p.name_ar);

  useEffect(() => {
    let live = true;
    if (text.trim() === "") {
      setHits([]);
      return;
    }
    setup.stock.stockOf(text, HITS).then(
      (found) => live && setHits(found.map((f) => f.product)),
      (error: unknown) => live && setMessage(errorText(t, error)),
    );
    return () => {
      live = false;
    };
  }, [setup, text, t]);

  const add = (product: ProductRow) => {
    if (!chosen.some((p) => p.uid === product.uid)) onChange([...chosen, product]);
  };
  // A scanned code finds its product by itself; the search answers only once the whole code has arrived.
  const onEnter = async (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    const typed = text;
    if (typed.trim() === "") return;
    setText("");
    try {
      const [first] = await setup.stock.stockOf(typed, 1);
      if (first) add(first.product);
      else setMessage(t("stock.stocktake.unknownScan", { text: typed.trim() }));
    } catch (error) {
      setMessage(errorText(t, error));
    }
  };

  return (
    <fieldset className="wn-stocktake-products">
      <legend>{t("stock.stocktake.chosen", { count: chosen.length })}</legend>
      <label>
        {t("stock.stocktake.choose")}{" "}
        <input type="search" name="stocktake-product" value={text} onChange={(e) => { setText(e.target.value); setMessage(null); }} onKeyDown={(e) => void onEnter(e)} />
      </label>
      {message ? <p role="alert">{message}</p> : null}
      <ul className="wn-list" data-list="product-hits">
        {hits.map((p) => (
          <li key={p.uid} data-product={p.uid}>
            {name(p)}{" "}
            <button type="button" disabled={chosen.some((c) => c.uid === p.uid)} onClick={() => add(p)}>{t("stock.stocktake.add")}</button>
          </li>
        ))}
      </ul>
      <ul className="wn-list" data-list="chosen-products">
        {chosen.map((p) => (
          <li key={p.uid} data-product={p.uid}>
            {name(p)}{" "}
            <button type="button" onClick={() => onChange(chosen.filter((c) => c.uid !== p.uid))}>{t("store.remove")}</button>
          </li>
        ))}
      </ul>
    </fieldset>
  );
}
