import { forwardRef, useEffect, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { StatementDriver } from "../../local-db/statement-driver";
import type { CatalogueProduct } from "../../sales/product-search";
import type { SearchHit } from "../../sales/search-text";
import { useProductSearch } from "../../sales/use-product-search";

interface ScanBoxProps {
  db: StatementDriver;
  tenantId: string;
  multiplier: number | null;
  onScan: (text: string) => void;
  onPick: (product: CatalogueProduct) => void;
  onKey: (event: KeyboardEvent<HTMLInputElement>) => void;
}

const looksLikeCode = (text: string) => /^[\d*]*$/.test(text.trim());

// The field the scanner types into: digits and Enter add a product at once; words
// search, and the arrow keys walk the results.
export const ScanBox = forwardRef<HTMLInputElement, ScanBoxProps>(function ScanBox({ db, tenantId, multiplier, onScan, onPick, onKey }, ref) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const [highlight, setHighlight] = useState(-1);
  const query = looksLikeCode(text) ? "" : text.trim();
  const [found, setFound] = useState<readonly SearchHit<CatalogueProduct>[]>([]);
  const hits = query === "" ? [] : found;

  const keyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" && hits.length > 0) {
      event.preventDefault();
      return setHighlight((h) => Math.min(h + 1, hits.length - 1));
    }
    if (event.key === "ArrowUp" && hits.length > 0) {
      event.preventDefault();
      return setHighlight((h) => Math.max(h - 1, -1));
    }
    if (event.key === "Escape" && text !== "") {
      setText("");
      return setHighlight(-1);
    }
    if (event.key === "Enter") {
      event.preventDefault();
      const chosen = highlight >= 0 ? hits[highlight] : undefined;
      if (chosen) onPick(chosen.product);
      else if (text.trim() !== "") onScan(text);
      setText("");
      return setHighlight(-1);
    }
    if (text === "") onKey(event);
  };

  return (
    <div className="wn-scan">
      <label htmlFor="wn-scan-input">{t("sales.scanLabel")}</label>
      <input
        id="wn-scan-input"
        data-screen-start
        ref={ref}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setHighlight(-1);
        }}
        onKeyDown={keyDown}
        autoComplete="off"
        autoFocus
        role="combobox"
        aria-expanded={hits.length > 0}
        aria-controls="wn-scan-results"
        aria-activedescendant={highlight >= 0 ? `wn-hit-${highlight}` : undefined}
        aria-describedby="wn-scan-hint"
      />
      <p id="wn-scan-hint" className="wn-muted">
        {multiplier ? t("sales.multiplier", { qty: multiplier }) : t("sales.scanHint")}
      </p>
      {query !== "" ? (
        <SearchResults db={db} tenantId={tenantId} query={query} highlight={highlight} onHits={setFound} onPick={(product) => {
          onPick(product);
          setText("");
        }} />
      ) : null}
    </div>
  );
});

interface SearchResultsProps {
  db: StatementDriver;
  tenantId: string;
  query: string;
  highlight: number;
  onHits: (hits: readonly SearchHit<CatalogueProduct>[]) => void;
  onPick: (product: CatalogueProduct) => void;
}

// Mounted only while words are typed, so a scanned code never starts a search of its own.
function SearchResults({ db, tenantId, query, highlight, onHits, onPick }: SearchResultsProps) {
  const { t } = useTranslation();
  const search = useProductSearch(db, tenantId, query);
  useEffect(() => onHits(search.hits), [search.hits, onHits]);
  return (
    <ul id="wn-scan-results" role="listbox" aria-label={t("sales.results")} className="wn-results">
      {search.failed ? <li className="wn-error">{t("sales.searchFailed")}</li> : null}
      {!search.failed && search.hits.length === 0 ? <li className="wn-muted">{t("sales.noResults")}</li> : null}
      {search.hits.map((hit, index) => (
        <li
          key={hit.product.uid}
          id={`wn-hit-${index}`}
          role="option"
          aria-selected={index === highlight}
          onMouseDown={(e) => {
            e.preventDefault();
            onPick(hit.product);
          }}
        >
          <bdi>{hit.product.name_ar}</bdi> <bdi dir="ltr">{hit.product.barcode ?? ""}</bdi>
        </li>
      ))}
    </ul>
  );
}
