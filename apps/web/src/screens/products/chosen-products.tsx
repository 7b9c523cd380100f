import { useState, useSyncExternalStore, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button, CellInput, EmptyRow, Notice, RowAction, TableFrame, TextField, Toolbar } from "@wendrilo/ui";
import type { ChosenLine, ProductChooser } from "../../catalogue/product-chooser";
import { typedQty } from "../purchases/typed-number";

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
      <Toolbar>
        <TextField
          label={t("chooser.search")}
          type="search"
          name="chooser-search"
          value={typed}
          autoFocus
          onKeyDown={onKey}
          onChange={(text) => {
            setTyped(text);
            void chooser.find(text);
          }}
        />
      </Toolbar>
      {state.failed ? <Notice tone="error">{t("chooser.failed")}</Notice> : null}
      {state.hits.length > 0 ? (
        <ul className="wn-hit-list" data-list="chooser-hits" aria-label={t("chooser.search")}>
          {state.hits.map((hit) => (
            <li key={hit.product.uid}>
              <Button variant="quiet" onClick={() => void chooser.pick(hit).then(() => setTyped(""))}>
                <bdi>{nameIn(i18n.language, { nameAr: hit.product.name_ar, nameEn: hit.product.name_en })}</bdi>
              </Button>
            </li>
          ))}
        </ul>
      ) : null}
      <TableFrame>
        <table data-list="chosen" aria-label={t("chooser.chosen")}>
          <thead>
            <tr>
              <th scope="col">{t("chooser.product")}</th>
              <th scope="col">{t("chooser.unit")}</th>
              <th scope="col" className="wn-end">
                {countLabel}
              </th>
              <th scope="col">
                <span className="wn-visually-hidden">{t("chooser.remove")}</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {state.lines.length === 0 ? (
              <EmptyRow columns={4}>{t("chooser.empty")}</EmptyRow>
            ) : null}
            {state.lines.map((line: ChosenLine, index) => (
              <tr key={`${line.productUid}/${line.unitUid ?? ""}`} data-product={line.productUid}>
                <td>
                  <bdi>{nameIn(i18n.language, line)}</bdi>
                </td>
                <td>
                  <bdi>{line.unitName}</bdi>
                </td>
                <td className="wn-end">
                  <CountCell name={`count-${index}`} label={countLabel} count={line.count} onCount={(count) => chooser.setCount(index, count)} />
                </td>
                <RowAction label={t("chooser.remove")} onClick={() => chooser.remove(index)} />
              </tr>
            ))}
          </tbody>
        </table>
      </TableFrame>
    </div>
  );
}

// A count as typed, taken when the field is left; a text that is no count puts the count back.
function CountCell({ name, label, count, onCount }: { name: string; label: string; count: number; onCount: (count: number) => void }) {
  const [typed, setTyped] = useState<string | null>(null);
  const commit = () => {
    const qty = typed === null ? null : typedQty(typed);
    setTyped(null);
    if (qty !== null) onCount(qty);
  };
  return (
    <CellInput
      figure
      className="wn-count-input"
      name={name}
      label={label}
      value={typed ?? String(count)}
      aria-invalid={typed !== null && !((typedQty(typed) ?? 0) > 0) ? true : undefined}
      onChange={setTyped}
      onBlur={commit}
      // Enter takes the count where it is, and sends no form around it.
      onKeyDown={(event) => {
        if (event.key !== "Enter") return;
        event.preventDefault();
        commit();
      }}
    />
  );
}
