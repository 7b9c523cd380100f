import { useTranslation } from "react-i18next";
import { Notice } from "@wendrilo/ui";
import type { RestaurantMessage } from "../../restaurant/restaurant-controller";

// The answer to the last action, as text.
export function RestaurantMessageLine({ message }: { message: RestaurantMessage | null }) {
  const { t } = useTranslation();
  if (message === null) return null;
  const text =
    message.kind === "refused"
      ? t(`restaurant.codes.${message.code}`, { defaultValue: message.code })
      : message.kind === "failed"
        ? t("restaurant.failed")
        : message.kind === "done"
          ? t(`restaurant.done.${message.what}`)
          : message.kind === "kitchen"
            ? message.stationName
              ? t("restaurant.kitchenPartly", { station: message.stationName, printed: message.printedLines, reason: t(`restaurant.kitchenCodes.${message.code}`) })
              : t(`restaurant.kitchenCodes.${message.code}`)
            : message.kind === "denied"
              ? t(`denied.${message.action}`)
              : t("restaurant.savedWithoutKitchen", { reason: t(`restaurant.kitchenCodes.${message.code}`) });
  return (
    <Notice tone={message.kind === "done" ? "success" : "error"} className="wn-restaurant-message">
      {text}
    </Notice>
  );
}
