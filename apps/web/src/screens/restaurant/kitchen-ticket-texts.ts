// The kitchen tickets' words in the language of the translator given: a new order's, a reprint's and a cancellation's.
import type { KitchenTicketLabels } from "../../receipts/kitchen-ticket";
import type { Translate } from "../../receipts/receipt-labels";

export function kitchenTicketTexts(t: Translate) {
  const labels = (extra: Partial<KitchenTicketLabels>): KitchenTicketLabels => ({
    title: t("restaurant.ticket.title"),
    ticket: t("restaurant.ticket.number"),
    time: t("restaurant.ticket.time"),
    waiter: t("restaurant.ticket.waiter"),
    note: t("restaurant.ticket.note"),
    ...extra,
  });
  return {
    labels: labels({}),
    reprintLabels: labels({ reprint: t("restaurant.ticket.reprint") }),
    cancelLabels: labels({ cancel: t("restaurant.ticket.cancel"), cancelHint: t("restaurant.ticket.cancelHint") }),
  };
}
