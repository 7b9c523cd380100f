import { useState, useSyncExternalStore, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { ChosenLine, ProductChooser } from "../../catalogue/product-chooser";

/** A product's name in the screen's language, Arabic when it has no other. */
export const nameIn = (language: string, line: { nameAr: string; nameEn: string | null }) => (language === "ar" ? line.nameAr : line.nameEn || line.nameAr);

// Products chosen with a count: typed or scanned into the search (Enter adds a single match), or picked from the
// matches; each count edited in place.
export function ChosenProducts({ chooser, countLabel }: { chooser: ProductChooser; countLabel: string }) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(chooser.subscribe, chooser.getState);
  const [typed, setTyped] = useState("");
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    void chooser.enter(typed).then(() => setTyped(chooser.getState().query));
  };
  return (
    <div className="wn-chooser">
      <label>
        {t("chooser.search")}{" "}
        <input
          type="search"
          name="chooser-search"
          value={typed}
          autoFocus
          onKeyDown={onKey}
          onChange={(e) => {
            setTyped(e.target.value);
            void chooser.find(e.target.value);
          }}
        />
      </label>
      {state.failed ? <p role="alert">{t("chooser.failed")}</p> : null}
      {state.hits.length > 0 ? (
        <ul data-list="chooser-hits">
          {state.hits.map((hit) => (
            <li key={hit.product.uid}>
              <button type="button" className="wn-link" onClick={() => void chooser.pick(hit).then(() => setTyped(""))}>
                <bdi>{nameIn(i18n.language, { nameAr: hit.product.name_ar, nameEn: hit.product.name_en })}</bdi>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {state.lines.length === 0 ? (
        <p role="note">{t("chooser.empty")}</p>
      ) : (
        <table className="wn-table" data-list="chosen">
          <thead>
            <tr>
              <th scope="col">{t("chooser.product")}</th>
              <th scope="col">{t("chooser.unit")}</th>
              <th scope="col">{countLabel}</th>
              <th scope="col" />
            </tr>
          </thead>
          <tbody>
            {state.lines.map((line: ChosenLine, index) => (
              <tr key={`${line.productUid}/${line.unitUid ?? ""}`}>
                <td><bdi>{nameIn(i18n.language, line)}</bdi></td>
                <td><bdi>{line.unitName}</bdi></td>
                <td>
                  <input
                    name={`count-${index}`}
                    inputMode="decimal"
                    dir="ltr"
                    aria-label={countLabel}
                    defaultValue={String(line.count)}
                    key={line.count}
                    onBlur={(e) => chooser.setCount(index, Number(e.target.value.trim()))}
                  />
                </td>
                <td>
                  <button type="button" className="wn-link" onClick={() => chooser.remove(index)}>{t("chooser.remove")}</button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
