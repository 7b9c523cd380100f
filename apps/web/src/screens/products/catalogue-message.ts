import type { TFunction } from "i18next";
import type { CatalogueMessage } from "../../catalogue/catalogue-controller";

export const isTrouble = (message: CatalogueMessage) => message.kind === "failed" || message.kind === "denied" || message.kind.endsWith("efused");

/** What the screen says after a write. */
export function catalogueMessageText(t: TFunction, message: CatalogueMessage): string {
  switch (message.kind) {
    case "refused": {
      const { refusal } = message;
      if (refusal.code === "CODE_TAKEN") {
        const { holder, value } = refusal;
        return holder.unitName
          ? t("catalogue.refused.codeTakenByUnit", { value, name: holder.nameAr ?? holder.productUid, unit: holder.unitName })
          : t("catalogue.refused.codeTaken", { value, name: holder.nameAr ?? holder.productUid });
      }
      if (refusal.code === "IN_RECIPES") {
        return t("catalogue.refused.inRecipes", { names: refusal.composites.map((c) => `“${c.nameAr ?? c.productUid}”`) });
      }
      if (refusal.code === "DUPLICATE_UNIT_BARCODE") return t("catalogue.refused.duplicateUnitBarcode", { value: refusal.value });
      if (refusal.code === "INVALID") return `${fieldLabel(t, refusal.field)}: ${t("catalogue.refused.invalid")}`;
      return t("catalogue.refused.notFound");
    }
    case "categoryRefused":
      return t(`catalogue.categories.refused.${message.refusal}`);
    case "failed":
      return t("catalogue.failed");
    case "denied":
      return t(`denied.${message.action}`);
    default:
      return t(`catalogue.done.${message.kind}`);
  }
}

/** A field named by the editor or the store ("units.barcode") as the screen calls it. */
export const fieldLabel = (t: TFunction, field: string): string => t(`catalogue.fields.${field.replace(".", "_")}`);

/** What the list says once an editor has closed: a refusal was the editor's to say, and goes with it. */
export const listMessage = (message: CatalogueMessage | null): CatalogueMessage | null =>
  message && message.kind !== "refused" && message.kind !== "categoryRefused" ? message : null;
