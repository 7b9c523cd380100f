import { Notice } from "@wendrilo/ui";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { PromotionsMessage } from "../../promotions/promotions-controller";

// What the offers screen says after a write made on the tab showing it: the tabs share one controller, and a
// coupon's "saved" is no news on the loyalty tab opened after it.
export function PromotionsNotice({ message }: { message: PromotionsMessage | null }) {
  const { t } = useTranslation();
  const [before] = useState(message);
  if (!message || message === before) return null;
  const trouble = message.kind === "refused" || message.kind === "failed" || message.kind === "denied";
  return (
    <Notice tone={trouble ? "error" : "success"} data-message={message.kind}>
      {message.kind === "refused"
        ? t(`promotions.refused.${message.refusal}`)
        : message.kind === "failed"
          ? t("promotions.failed")
          : message.kind === "denied"
            ? t(`denied.${message.action}`)
            : t(`promotions.done.${message.kind}`)}
    </Notice>
  );
}
