import { Notice } from "@wendrilo/ui";

// A failure said to the user where it happened, announced at once.
export function FailureLine({ text }: { text: string | null }) {
  if (!text) return null;
  return <Notice tone="error">{text}</Notice>;
}
