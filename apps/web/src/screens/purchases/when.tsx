import { useTranslation } from "react-i18next";

// A moment in the till's local time, digits left to right.
export function When({ at }: { at: string | null | undefined }) {
  const { i18n } = useTranslation();
  if (!at) return null;
  const moment = new Date(at);
  if (Number.isNaN(moment.getTime())) return <bdi dir="ltr">{at}</bdi>;
  return <bdi dir="ltr">{moment.toLocaleString(i18n.language === "ar" ? "ar-EG-u-nu-latn" : "en-GB")}</bdi>;
}
