import { useTranslation } from "react-i18next";
import { refusalText } from "../../../lan/refusal-text";
import type { Notice, Tone } from "../../../lan/panel-rules";

/** The text of a notice: a "lanHub" text, or a refusal in the interface language. */
export function useNoticeText(): (notice: Notice) => string {
  const { t, i18n } = useTranslation();
  return (notice) => (notice.kind === "refusal" ? refusalText(notice, i18n.language) : t(`lanHub.${notice.key}`, notice.params ?? {}));
}

export function NoticeLine({ notice, tone, role = "status" }: { notice: Notice | null; tone?: Tone; role?: "status" | "alert" }) {
  const textOf = useNoticeText();
  if (!notice) return null;
  return (
    <p role={role} data-tone={tone} className={tone === "warning" ? "wn-notice" : undefined}>
      {textOf(notice)}
    </p>
  );
}
