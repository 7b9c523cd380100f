import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, FormGrid, ModalDialog, TextField } from "@wendrilo/ui";
import type { RestaurantMessage } from "../../restaurant/restaurant-controller";
import { RestaurantMessageLine } from "./restaurant-message";

// Cancelling the whole order, with the reason kept on it.
export function CancelDialog({ table, busy, onCancel, onClose }: { table: string; busy: boolean; onCancel: (reason: string) => Promise<RestaurantMessage | null>; onClose: () => void }) {
  const { t } = useTranslation();
  const [reason, setReason] = useState("");
  const [message, setMessage] = useState<RestaurantMessage | null>(null);
  const cancel = async () => {
    if (busy) return;
    const answer = await onCancel(reason);
    if (answer?.kind === "done") onClose();
    else setMessage(answer);
  };
  return (
    <ModalDialog title={t("restaurant.cancelTitle", { table })} titleId="wn-cancel-order-title" onClose={onClose} onConfirm={() => void cancel()}>
      <RestaurantMessageLine message={message} />
      <FormGrid>
        <TextField className="wn-wide" label={t("restaurant.cancelReason")} maxLength={200} autoFocus value={reason} onChange={setReason} />
      </FormGrid>
      <Actions>
        <Button type="submit" variant="danger" disabled={busy}>
          {t("restaurant.cancelOrder")}
        </Button>
        <Button onClick={onClose}>{t("restaurant.keepOrder")}</Button>
      </Actions>
    </ModalDialog>
  );
}
