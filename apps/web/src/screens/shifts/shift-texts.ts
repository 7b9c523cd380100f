// The screen's words for what the controller answers.
import type { TFunction } from "i18next";
import type { ShiftsMessage } from "../../shifts/shifts-controller";

export function messageText(t: TFunction, message: ShiftsMessage): string {
  switch (message.kind) {
    case "refused": {
      const text = t(`shifts.errors.${message.error.code}`);
      return message.error.heldCarts === undefined ? text : `${text} — ${t("shifts.heldCarts", { count: message.error.heldCarts })}`;
    }
    case "failed":
      return t("shifts.failed");
    case "done":
      return t(`shifts.done.${message.what}`);
    case "printed":
      return t(`shifts.print.${message.outcome}`);
  }
}

/** Whether the message reports something that did not happen. */
export const isTrouble = (message: ShiftsMessage): boolean =>
  message.kind === "refused" || message.kind === "failed" || (message.kind === "printed" && message.outcome !== "printed");
