// A staff member as people know them: by name, never by the identifier a record keeps.
import type { TFunction } from "i18next";

export const staffLabel = (t: TFunction, names: ReadonlyMap<string, string>, uid: string): string => names.get(uid) ?? t("app.staffNotHere");
