import { useTranslation } from "react-i18next";
import type { UnitForm } from "./product-form";

const COLUMNS = ["unitName", "barcode", "factor", "retail", "wholesale", "halfWholesale", "cost"] as const;

// The product's units: name, barcode (a scanner types into it), factor, the three prices and cost,
// which one is the base and which one a scan of the product's own code sells.
export function UnitsTable({ units, locked, onChange }: { units: readonly UnitForm[]; locked: boolean; onChange: (units: readonly UnitForm[]) => void }) {
  const { t } = useTranslation();
  const set = (index: number, patch: Partial<UnitForm>) => onChange(units.map((unit, i) => (i === index ? { ...unit, ...patch } : unit)));
  const only = (index: number, key: "isBase" | "isDefault") =>
    onChange(units.map((unit, i) => ({ ...unit, [key]: i === index, ...(key === "isBase" && i === index ? { factor: "1" } : {}) })));
  return (
    <table className="wn-table" data-list="units">
      <caption>{t("catalogue.units.title")}</caption>
      <thead>
        <tr>
          {COLUMNS.map((column) => (
            <th scope="col" key={column}>{t(`catalogue.units.${column}`)}</th>
          ))}
          <th scope="col">{t("catalogue.units.isBase")}</th>
          <th scope="col">{t("catalogue.units.isDefault")}</th>
          <th scope="col" />
        </tr>
      </thead>
      <tbody>
        {units.map((unit, index) => (
          <tr key={unit.uid ?? `new-${index}`}>
            {COLUMNS.map((column) => (
              <td key={column}>
                <input
                  name={`unit-${index}-${column}`}
                  aria-label={t(`catalogue.units.${column}`)}
                  value={unit[column]}
                  dir={column === "unitName" ? undefined : "ltr"}
                  inputMode={column === "unitName" || column === "barcode" ? undefined : "decimal"}
                  maxLength={200}
                  readOnly={locked || (column === "factor" && unit.isBase)}
                  // A scanner ends its code with Enter: keep it in the field instead of saving the form.
                  onKeyDown={(e) => column === "barcode" && e.key === "Enter" && e.preventDefault()}
                  onChange={(e) => set(index, { [column]: e.target.value })}
                />
              </td>
            ))}
            <td>
              <input type="radio" name="unit-base" aria-label={t("catalogue.units.isBase")} checked={unit.isBase} disabled={locked} onChange={() => only(index, "isBase")} />
            </td>
            <td>
              <input type="radio" name="unit-default" aria-label={t("catalogue.units.isDefault")} checked={unit.isDefault} disabled={locked} onChange={() => only(index, "isDefault")} />
            </td>
            <td>
              {!locked && units.length > 1 ? (
                <button type="button" className="wn-button" onClick={() => onChange(units.filter((_, i) => i !== index))}>
                  {t("catalogue.units.remove")}
                </button>
              ) : null}
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
