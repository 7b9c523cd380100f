import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { minorFromText } from "../sales/payment-model";

// The opening float of a new shift, typed as the cart's money input takes amounts.
export function OpenForm({ mayOpen, signedIn, busy, onOpen }: { mayOpen: boolean; signedIn: boolean; busy: boolean; onOpen: (minor: number) => void }) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const minor = minorFromText(text);
  if (!signedIn) return <p role="note">{t("shifts.open.noStaff")}</p>;
  if (!mayOpen) return <p role="note">{t("shifts.open.managerOnly")}</p>;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (minor !== null && !busy) onOpen(minor);
  };
  return (
    <form className="wn-form" aria-labelledby="wn-shift-open-title" onSubmit={submit}>
      <h2 id="wn-shift-open-title">{t("shifts.open.title")}</h2>
      <label className="wn-field">
        {t("shifts.open.openingCash")}
        <input name="opening-cash" dir="ltr" inputMode="decimal" autoFocus value={text} onChange={(e) => setText(e.target.value)} aria-invalid={text !== "" && minor === null} />
      </label>
      <button type="submit" className="wn-button wn-primary" disabled={minor === null || busy}>
        {t("shifts.open.submit")}
      </button>
    </form>
  );
}
