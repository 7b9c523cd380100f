import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import type { LanguageController } from "../i18n/language-controller";
import { FullScreen } from "./gates/full-screen";

interface TextsGateProps {
  languages: LanguageController;
  // Shown while the texts load.
  waiting: ReactNode;
  children: ReactNode;
}

// The page starts with the first screens' texts only. What stands behind this gate is drawn once
// every Arabic text (the last fallback of every language) is in; a failed load says so and tries again
// on request, without reloading the page.
export function TextsGate({ languages, waiting, children }: TextsGateProps) {
  const { t } = useTranslation();
  const [state, setState] = useState<"loading" | "failed" | "ready">(() => (languages.has("ar") ? "ready" : "loading"));

  useEffect(() => {
    if (state !== "loading") return;
    let live = true;
    languages.ensure("ar").then(
      () => live && setState("ready"),
      () => live && setState("failed"),
    );
    return () => {
      live = false;
    };
  }, [languages, state]);

  if (state === "ready") return children;
  if (state === "loading") return waiting;
  return (
    <FullScreen title={t("app.productName")}>
      <p role="alert" data-chunk-failed="true">
        {t("app.chunkFailed")}
      </p>
      <div className="wn-actions">
        <button type="button" className="wn-button wn-primary" onClick={() => setState("loading")}>
          {t("app.tryAgain")}
        </button>
      </div>
    </FullScreen>
  );
}
