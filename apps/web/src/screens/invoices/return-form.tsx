// The return desk of the invoices screen, in a dialog: each line with what is left to return, the quantity,
// whether it goes back to stock, the reason and the refund method. Usable from the keyboard alone: Tab moves,
// Enter posts, Escape cancels. A refusal is shown by its code, the lines it names marked where they stand.
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, ModalDialog, Notice, SelectField, TableFrame } from "@wendrilo/ui";
import { REFUND_METHODS, RETURN_REASONS, type ReturnResult } from "../../sales/returns/post-return";
import type { ReturnAsk, ReturnableInvoice, ReturnOutcome } from "../../sales/returns/return-desk";
import { QuantityText } from "../../i18n/shown-text";

export interface ReturnFormProps {
  readonly invoice: ReturnableInvoice;
  readonly post: (ask: ReturnAsk) => Promise<ReturnOutcome>;
  readonly onPosted: (result: ReturnResult) => void;
  readonly onCancel: () => void;
}

type Refusal = Extract<ReturnOutcome, { status: "refused" }>;

/** Digits as a scanner or an Arabic keyboard types them, and the Arabic decimal separator, read as ASCII. */
function quantityOf(text: string): number {
  const ascii = text
    .trim()
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660))
    .replace(/[\u06f0-\u06f9]/g, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(/\u066b/g, ".");
  return /^\d+(\.\d+)?$/.test(ascii) ? Number(ascii) : Number.NaN;
}

export function ReturnForm({ invoice, post, onPosted, onCancel }: ReturnFormProps) {
  const { t } = useTranslation();
  const [quantities, setQuantities] = useState<Readonly<Record<string, string>>>({});
  const [restock, setRestock] = useState<Readonly<Record<string, boolean>>>({});
  const [reason, setReason] = useState("");
  const [refundMethod, setRefundMethod] = useState<string>("cash");
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState<Refusal | null>(null);

  async function submit() {
    if (busy) return;
    const lines = invoice.lines
      .filter((line) => (quantities[line.itemUid] ?? "").trim() !== "")
      .map((line) => ({
        invoiceItemUid: line.itemUid,
        qty: quantityOf(quantities[line.itemUid]!),
        restock: restock[line.itemUid] ?? true,
      }));
    setBusy(true);
    const outcome = await post({ invoiceUid: invoice.uid, lines, reason, refundMethod });
    setBusy(false);
    if (outcome.status === "posted") onPosted(outcome.result);
    else setRefusal(outcome);
  }

  const lineRefusal = (itemUid: string) => refusal?.lines.find((line) => line.invoiceItemUid === itemUid);
  const titleId = `wn-return-title-${invoice.uid}`;
  return (
    <ModalDialog title={t("returns.title", { number: invoice.invoiceNumber })} titleId={titleId} onClose={onCancel} onConfirm={() => void submit()} className="wn-return-form">
      <TableFrame>
        <table aria-labelledby={titleId}>
          <thead>
            <tr>
              <th scope="col">{t("returns.item")}</th>
              <th scope="col" className="wn-end">{t("returns.sold")}</th>
              <th scope="col" className="wn-end">{t("returns.left")}</th>
              <th scope="col">{t("returns.qty")}</th>
              <th scope="col">{t("returns.restock")}</th>
            </tr>
          </thead>
          <tbody>
            {invoice.lines.map((line) => {
              const refused = lineRefusal(line.itemUid);
              const errorId = `wn-return-line-error-${line.itemUid}`;
              return (
                <tr key={line.itemUid}>
                  <th scope="row">
                    <bdi>{line.unitName ? `${line.productName} (${line.unitName})` : line.productName}</bdi>
                  </th>
                  <td className="wn-end">
                    <QuantityText value={line.sold} />
                  </td>
                  <td className="wn-end">
                    <QuantityText value={line.left} />
                  </td>
                  <td>
                    <input
                      type="text"
                      inputMode="decimal"
                      dir="ltr"
                      className="wn-return-qty"
                      aria-label={`${t("returns.qty")}: ${line.productName}`}
                      aria-invalid={refused ? true : undefined}
                      aria-describedby={refused ? errorId : undefined}
                      disabled={line.left <= 0}
                      value={quantities[line.itemUid] ?? ""}
                      onChange={(event) => setQuantities({ ...quantities, [line.itemUid]: event.target.value })}
                    />
                    {refused && (
                      <span id={errorId} role="alert" className="wn-field-error">
                        {t(`returns.lineErrors.${refused.code}`)}
                      </span>
                    )}
                  </td>
                  <td>
                    <Checkbox
                      label={<span className="wn-visually-hidden">{`${t("returns.restock")}: ${line.productName}`}</span>}
                      disabled={line.left <= 0}
                      checked={restock[line.itemUid] ?? true}
                      onChange={(checked) => setRestock({ ...restock, [line.itemUid]: checked })}
                    />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </TableFrame>
      <div className="wn-form-grid">
        <SelectField label={t("returns.reason")} value={reason} onChange={setReason}>
          <option value="">—</option>
          {RETURN_REASONS.map((code) => (
            <option key={code} value={code}>
              {t(`returns.reasons.${code}`)}
            </option>
          ))}
        </SelectField>
        <SelectField label={t("returns.refundMethod")} value={refundMethod} onChange={setRefundMethod}>
          {REFUND_METHODS.map((code) => (
            <option key={code} value={code}>
              {t(`returns.methods.${code}`)}
            </option>
          ))}
        </SelectField>
      </div>
      {refusal && <Notice tone="error">{t(refusal.code === "denied" ? "denied.postReturn" : `returns.errors.${refusal.code}`)}</Notice>}
      <Actions>
        <Button type="submit" variant="primary" disabled={busy}>
          {busy ? t("returns.posting") : t("returns.submit")}
        </Button>
        <Button onClick={onCancel}>{t("returns.cancel")}</Button>
      </Actions>
    </ModalDialog>
  );
}
