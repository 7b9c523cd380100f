import { Notice } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import type { PromotionsMessage } from "../../promotions/promotions-controller";

// What the offers screen says after a write.
export function PromotionsNotice({ message }: { message: PromotionsMessage | null }) {
  const { t } = useTranslation();
  if (!message) return null;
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
