import { Actions, Button, Toolbar } from "@wendrilo/ui";
import type { TFunction } from "i18next";
import type { Row } from "../../local-db/statement-driver";

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** The row above an offers list, with the button that opens a new offer's dialog at its end. */
export function NewOfferBar({ action, label, onClick }: { action: string; label: string; onClick: () => void }) {
  return (
    <Toolbar>
      <Actions>
        <Button variant="primary" data-action={action} onClick={onClick}>
          {label}
        </Button>
      </Actions>
    </Toolbar>
  );
}

/** Edit and delete at the end of an offer's row. */
export function offerRowActions(t: TFunction, busy: boolean, edit: (row: Row) => void, remove: (uid: string) => void) {
  return {
    header: t("promotions.edit"),
    cell: (row: Row) => (
      <>
        <Button variant="quiet" onClick={() => edit(row)}>
          {t("promotions.edit")}
        </Button>
        <Button variant="quiet" disabled={busy} onClick={() => remove(text(row.uid))}>
          {t("promotions.delete")}
        </Button>
      </>
    ),
  };
}
