import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, FormGrid, ModalDialog } from "@wendrilo/ui";
import type { PromotionsMessage } from "../../promotions/promotions-controller";
import type { TermsForm } from "./offer-fields";
import { PromotionsNotice } from "./promotions-message";
import { TermsFields } from "./terms-fields";

export interface OfferDialogProps<F extends TermsForm, D> {
  readonly title: string;
  readonly titleId: string;
  readonly initial: F;
  readonly busy: boolean;
  /** The fields of this kind of offer, above the terms every offer has. */
  readonly fields: (form: F, change: (patch: Partial<F>) => void) => ReactNode;
  /** What is saved, or null when a typed figure cannot be read. */
  readonly draftOf: (form: F) => D | null;
  readonly onSave: (draft: D) => Promise<PromotionsMessage>;
  readonly onClose: () => void;
}

// An offer's editor over its list: a refusal is said inside the dialog, where the person is looking, and the
// dialog closes once the offer is saved.
export function OfferDialog<F extends TermsForm, D>({ title, titleId, initial, busy, fields, draftOf, onSave, onClose }: OfferDialogProps<F, D>) {
  const { t } = useTranslation();
  const [form, setForm] = useState(initial);
  const [message, setMessage] = useState<PromotionsMessage | null>(null);
  const change = (patch: Partial<F>) => setForm((current) => ({ ...current, ...patch }));
  const submit = async () => {
    if (busy) return;
    const draft = draftOf(form);
    if (draft === null) return setMessage({ kind: "refused", refusal: "INVALID" });
    const answer = await onSave(draft);
    if (answer.kind === "saved") onClose();
    else setMessage(answer);
  };
  return (
    <ModalDialog title={title} titleId={titleId} onClose={onClose} onConfirm={() => void submit()}>
      <PromotionsNotice message={message} />
      <FormGrid>
        {fields(form, change)}
        <TermsFields form={form} onChange={(patch) => change(patch as Partial<F>)} />
      </FormGrid>
      <Actions>
        <Button type="submit" variant="primary" disabled={busy}>
          {t("promotions.save")}
        </Button>
        <Button onClick={onClose}>{t("promotions.cancel")}</Button>
      </Actions>
    </ModalDialog>
  );
}
