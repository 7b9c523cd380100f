import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card, FormGrid, Notice, NumberField } from "@wendrilo/ui";
import { minorFromText } from "../sales/payment-model";

// The opening float of a new shift, typed as the cart's money input takes amounts.
export function OpenForm({ mayOpen, signedIn, busy, onOpen }: { mayOpen: boolean; signedIn: boolean; busy: boolean; onOpen: (minor: number) => void }) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const minor = minorFromText(text);
  if (!signedIn) return <Notice>{t("shifts.open.noStaff")}</Notice>;
  if (!mayOpen) return <Notice>{t("shifts.open.managerOnly")}</Notice>;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (minor !== null && !busy) onOpen(minor);
  };
  return (
    <Card title={t("shifts.open.title")}>
      <form onSubmit={submit}>
        <FormGrid>
          <NumberField
            label={t("shifts.open.openingCash")}
            name="opening-cash"
            autoFocus
            value={text}
            onChange={setText}
            error={text !== "" && minor === null ? t("shifts.open.notAmount") : undefined}
          />
        </FormGrid>
        <Actions>
          <Button type="submit" variant="primary" disabled={minor === null || busy}>
            {t("shifts.open.submit")}
          </Button>
        </Actions>
      </form>
    </Card>
  );
}
