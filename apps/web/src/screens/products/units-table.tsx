import { useTranslation } from "react-i18next";
import { Button, CellInput, RowAction, TableFrame } from "@wendrilo/ui";
import type { UnitForm } from "./product-form";

const COLUMNS = ["unitName", "barcode", "factor", "retail", "wholesale", "halfWholesale", "cost"] as const;
const FIGURES: ReadonlySet<string> = new Set(["factor", "retail", "wholesale", "halfWholesale", "cost"]);

// The product's units: name, barcode (a scanner types into it), factor, the three prices and cost,
// which one is the base and which one a scan of the product's own code sells.
export function UnitsTable({ units, locked, onChange }: { units: readonly UnitForm[]; locked: boolean; onChange: (units: readonly UnitForm[]) => void }) {
  const { t } = useTranslation();
  const set = (index: number, patch: Partial<UnitForm>) => onChange(units.map((unit, i) => (i === index ? { ...unit, ...patch } : unit)));
  const only = (index: number, key: "isBase" | "isDefault") =>
    onChange(units.map((unit, i) => ({ ...unit, [key]: i === index, ...(key === "isBase" && i === index ? { factor: "1" } : {}) })));
  // One of the units is chosen for each role, as a pressed button in its row.
  const role = (index: number, unit: UnitForm, key: "isBase" | "isDefault") => (
    <Button name={`unit-${index}-${key}`} aria-pressed={unit[key]} disabled={locked} onClick={() => only(index, key)}>
      {t(`catalogue.units.${key}`)}
    </Button>
  );
  return (
    <TableFrame>
      <table data-list="units" aria-label={t("catalogue.units.title")}>
        <thead>
          <tr>
            {COLUMNS.map((column) => (
              <th scope="col" key={column} className={FIGURES.has(column) ? "wn-end" : undefined}>
                {t(`catalogue.units.${column}`)}
              </th>
            ))}
            <th scope="col">{t("catalogue.units.isBase")}</th>
            <th scope="col">{t("catalogue.units.isDefault")}</th>
            <th scope="col">
              <span className="wn-visually-hidden">{t("catalogue.units.remove")}</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {units.map((unit, index) => (
            <tr key={unit.uid ?? `new-${index}`}>
              {COLUMNS.map((column) => (
                <td key={column}>
                  <CellInput
                    name={`unit-${index}-${column}`}
                    label={t(`catalogue.units.${column}`)}
                    figure={FIGURES.has(column)}
                    {...(column === "barcode" ? { dir: "ltr", className: "wn-code-input" } : {})}
                    value={unit[column]}
                    maxLength={200}
                    readOnly={locked || (column === "factor" && unit.isBase)}
                    // A scanner ends its code with Enter: keep it in the field instead of saving the form.
                    onKeyDown={(e) => column === "barcode" && e.key === "Enter" && e.preventDefault()}
                    onChange={(typed) => set(index, { [column]: typed })}
                  />
                </td>
              ))}
              <td>{role(index, unit, "isBase")}</td>
              <td>{role(index, unit, "isDefault")}</td>
              <RowAction label={t("catalogue.units.remove")} offered={!locked && units.length > 1} onClick={() => onChange(units.filter((_, i) => i !== index))} />
            </tr>
          ))}
        </tbody>
      </table>
    </TableFrame>
  );
}
