// The return form of the invoices screen: each line with what is left to return, the quantity, whether it
// goes back to stock, the reason and the refund method. Usable from the keyboard alone: Tab moves, Enter
// posts, Escape cancels. A refusal is shown by its code, the lines it names marked where they stand.
import { useState, type FormEvent, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { REFUND_METHODS, RETURN_REASONS, type ReturnResult } from "../../sales/returns/post-return";
import type { ReturnAsk, ReturnableInvoice, ReturnOutcome } from "../../sales/returns/return-desk";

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

  async function submit(event: FormEvent) {
    event.preventDefault();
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

  function keyDown(event: KeyboardEvent) {
    if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
    }
  }

  const lineRefusal = (itemUid: string) => refusal?.lines.find((line) => line.invoiceItemUid === itemUid);
  const titleId = `wn-return-title-${invoice.uid}`;
  return (
    <form className="wn-return-form" aria-labelledby={titleId} onSubmit={submit} onKeyDown={keyDown}>
      <h2 id={titleId}>{t("returns.title", { number: invoice.invoiceNumber })}</h2>
      <table>
        <thead>
          <tr>
            <th scope="col">{t("returns.item")}</th>
            <th scope="col">{t("returns.sold")}</th>
            <th scope="col">{t("returns.left")}</th>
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
                <th scope="row">{line.unitName ? `${line.productName} (${line.unitName})` : line.productName}</th>
                <td>{line.sold}</td>
                <td>{line.left}</td>
                <td>
                  <input
                    type="text"
                    inputMode="decimal"
                    aria-label={`${t("returns.qty")}: ${line.productName}`}
                    aria-invalid={refused ? true : undefined}
                    aria-describedby={refused ? errorId : undefined}
                    disabled={line.left <= 0}
                    value={quantities[line.itemUid] ?? ""}
                    onChange={(event) => setQuantities({ ...quantities, [line.itemUid]: event.target.value })}
                  />
                  {refused && (
                    <span id={errorId} role="alert">
                      {t(`returns.lineErrors.${refused.code}`)}
                    </span>
                  )}
                </td>
                <td>
                  <input
                    type="checkbox"
                    aria-label={`${t("returns.restock")}: ${line.productName}`}
                    disabled={line.left <= 0}
                    checked={restock[line.itemUid] ?? true}
                    onChange={(event) => setRestock({ ...restock, [line.itemUid]: event.target.checked })}
                  />
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
      <label>
        {t("returns.reason")}
        <select value={reason} onChange={(event) => setReason(event.target.value)}>
          <option value="">—</option>
          {RETURN_REASONS.map((code) => (
            <option key={code} value={code}>
              {t(`returns.reasons.${code}`)}
            </option>
          ))}
        </select>
      </label>
      <label>
        {t("returns.refundMethod")}
        <select value={refundMethod} onChange={(event) => setRefundMethod(event.target.value)}>
          {REFUND_METHODS.map((code) => (
            <option key={code} value={code}>
              {t(`returns.methods.${code}`)}
            </option>
          ))}
        </select>
      </label>
      {refusal && <p role="alert">{t(refusal.code === "denied" ? "denied.postReturn" : `returns.errors.${refusal.code}`)}</p>}
      <button type="submit" disabled={busy}>
        {busy ? t("returns.posting") : t("returns.submit")}
      </button>
      <button type="button" onClick={onCancel}>
        {t("returns.cancel")}
      </button>
    </form>
  );
}
