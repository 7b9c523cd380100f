import type { TFunction } from "i18next";
import type { CustomersMessage } from "../../customers/customers-controller";

export const isTrouble = (message: CustomersMessage) => message.kind === "failed" || message.kind === "refused" || message.kind === "denied";

export function customersMessageText(t: TFunction, message: CustomersMessage): string {
  switch (message.kind) {
    case "saved":
      return t("customers.done.saved");
    case "paid":
      return t("customers.done.paid", { number: message.voucherNumber });
    case "refused":
      return t(`customers.refused.${message.refusal}`);
    case "failed":
      return t("customers.failed");
    case "denied":
      return t(`denied.${message.action}`);
  }
}
