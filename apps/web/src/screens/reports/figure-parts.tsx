// Labelled figures and tables of the report tabs, every value written as text, and the formats they share.
import { useTranslation } from "react-i18next";
import { writeDay } from "../../i18n/day-format";
import { formatMinor, formatNumber } from "../../i18n/number-format";
import { PAYMENT_METHODS, enumText } from "../../i18n/enumerations";

/** Amounts in the shop's currency and counts in the language's number locale. */
export function useReportFormats(currency: string) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const currencyName = t(`reports.currency.${currency}`, { defaultValue: currency });
  return {
    t,
    language,
    currencyName,
    amount: (minor: number) => `${formatMinor(minor, language)} ${currencyName}`,
    count: (value: number) => formatNumber(value, language, { maximumFractionDigits: 3 }),
    method: (name: string) => enumText(t, PAYMENT_METHODS, name),
    /** A calendar day YYYY-MM-DD as the language writes it. */
    day: (day: string) => writeDay(day, language),
    /** The product's name in the language, the Arabic one when it has no other. */
    name: (named: { nameAr: string; nameEn: string }) => (language === "ar" ? named.nameAr : named.nameEn || named.nameAr),
  };
}

type Figure = readonly [label: string, value: string];

export function Figures({ rows }: { rows: readonly Figure[] }) {
  return (
    <dl className="wn-figures">
      {rows.map(([label, value]) => (
        <div key={label} className="wn-figure">
          <dt>{label}</dt>
          <dd>
            <bdi dir="ltr">{value}</bdi>
          </dd>
        </div>
      ))}
    </dl>
  );
}

// A list of rows under named columns, each cell written as text.
export function Table({ caption, columns, rows }: { caption: string; columns: readonly string[]; rows: readonly (readonly string[])[] }) {
  return (
    <table className="wn-table">
      <caption>{caption}</caption>
      <thead>
        <tr>
          {columns.map((column) => (
            <th key={column} scope="col">
              {column}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((cells, n) => (
          <tr key={n}>
            {cells.map((cell, c) => (
              <td key={c}>{c === 0 ? cell : <bdi dir="ltr">{cell}</bdi>}</td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
