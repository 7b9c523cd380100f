import { useTranslation } from "react-i18next";
import { Notice as NoticeBox, type Tone as NoticeTone } from "@wendrilo/ui";
import { refusalText } from "../../../lan/refusal-text";
import type { Notice, Tone } from "../../../lan/panel-rules";

const TONES: Record<Tone, NoticeTone> = { success: "success", warning: "warning", neutral: "info" };

/** The text of a notice: a "lanHub" text, or a refusal in the interface language. */
export function useNoticeText(): (notice: Notice) => string {
  const { t, i18n } = useTranslation();
  return (notice) => (notice.kind === "refusal" ? refusalText(notice, i18n.language) : t(`lanHub.${notice.key}`, notice.params ?? {}));
}

// A refusal interrupts as an error; any other notice is news in its tone.
export function NoticeLine({ notice, tone = "neutral" }: { notice: Notice | null; tone?: Tone }) {
  const textOf = useNoticeText();
  if (!notice) return null;
  return <NoticeBox tone={notice.kind === "refusal" ? "error" : TONES[tone]}>{textOf(notice)}</NoticeBox>;
}
