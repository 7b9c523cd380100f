import { Notice } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";
import type { CatalogueMessage } from "../../catalogue/catalogue-controller";
import { catalogueMessageText, isTrouble } from "./catalogue-message";

// What the catalogue says after a write, as an error or a quiet note.
export function CatalogueNotice({ message }: { message: CatalogueMessage | null }) {
  const { t } = useTranslation();
  if (!message) return null;
  return (
    <Notice tone={isTrouble(message) ? "error" : "success"} data-message={message.kind}>
      {catalogueMessageText(t, message)}
    </Notice>
  );
}
