// Labelled figures and tables of the report tabs, every value written as text, and the formats they share.
import { Card, DataTable } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import { tableCountText } from "../../app/list-more-texts";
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

interface TableProps {
  readonly caption: string;
  readonly columns: readonly string[];
  /** Each row's cells as text, in the columns' order. */
  readonly rows: readonly (readonly string[])[];
  /** What the table says when it has no rows. */
  readonly empty: string;
  /** How many columns from the first hold words; the rest hold figures, drawn at the end in tabular digits. */
  readonly textColumns?: number;
}

// A list of rows under named columns on a card named by its caption, with its row count.
export function Table({ caption, columns, rows, empty, textColumns = 1 }: TableProps) {
  const { t, i18n } = useTranslation();
  const keyed = rows.map((cells, n) => ({ key: String(n), cells }));
  return (
    <Card title={caption}>
      <DataTable
        label={caption}
        columns={columns.map((header, c) => ({
          key: String(c),
          header,
          align: c < textColumns ? "start" : "end",
          cell: (row: (typeof keyed)[number]) => (c < textColumns ? row.cells[c] : <bdi dir="ltr">{row.cells[c]}</bdi>),
        }))}
        rows={keyed}
        rowKey={(row) => row.key}
        emptyText={empty}
        countText={tableCountText(t, i18n.language)}
      />
    </Card>
  );
}
