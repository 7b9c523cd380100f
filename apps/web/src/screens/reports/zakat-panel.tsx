// The zakat worksheet: stock at cost, customers' debts and the cash the owner types, less supplier debts, at
// 2.5 % for a lunar year; an estimate for the owner to review, never a ruling.
import { FormGrid, Notice, TextField } from "@wendrilo/ui";
import { useState } from "react";
import { zakatDue, type ZakatDue, type ZakatWorksheet } from "../../reports/holdings-figures";
import { minorFromText } from "../sales/payment-model";
import { Figures, useReportFormats } from "./figure-parts";

export function ZakatPanel({ sheet, currency }: { sheet: ZakatWorksheet; currency: string }) {
  const { t, amount } = useReportFormats(currency);
  const [cashText, setCashText] = useState("");
  const [due, setDue] = useState<ZakatDue | null>(() => zakatDue(sheet, 0));
  const typeCash = (text: string) => {
    setCashText(text);
    const cash = text.trim() === "" ? 0 : minorFromText(text);
    setDue(cash === null ? null : zakatDue(sheet, cash));
  };
  return (
    <>
      <Notice>{t("reports.zakatEstimate")}</Notice>
      <Figures
        rows={[
          [t("reports.zakatStock"), amount(sheet.stock)],
          [t("reports.zakatCustomerDebts"), amount(sheet.customerDebts)],
        ]}
      />
      <FormGrid>
        <TextField
          label={t("reports.zakatCash")}
          error={due === null ? t("reports.zakatCashInvalid") : undefined}
          dir="ltr"
          inputMode="decimal"
          autoComplete="off"
          name="zakat-cash"
          value={cashText}
          onChange={typeCash}
        />
      </FormGrid>
      <Figures
        rows={[
          [t("reports.zakatSupplierDebts"), amount(sheet.supplierDebts)],
          ...(due === null
            ? []
            : ([
                [t("reports.zakatBase"), amount(due.base)],
                [t("reports.zakatDue"), amount(due.due)],
              ] as const)),
        ]}
      />
    </>
  );
}
