// The second sign-in step: the code the server sent, typed or pasted, then Enter.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";

export function SecondStepForm({ busy, onSubmit }: { busy: boolean; onSubmit: (code: string) => void }) {
  const { t } = useTranslation();
  const id = useId();
  const [code, setCode] = useState("");
  return (
    <form
      className="wn-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (busy || code.trim() === "") return;
        onSubmit(code);
        setCode("");
      }}
    >
      <p id={`${id}-hint`}>{t("offlineLock.secondStep.hint")}</p>
      <div className="wn-field">
        <label htmlFor={`${id}-code`}>{t("offlineLock.secondStep.code")}</label>
        <input
          id={`${id}-code`}
          dir="ltr"
          inputMode="numeric"
          autoComplete="one-time-code"
          autoFocus
          maxLength={12}
          aria-describedby={`${id}-hint`}
          value={code}
          onChange={(e) => setCode(e.target.value.replace(/\D/g, ""))}
        />
      </div>
      <button type="submit" className="wn-button wn-primary" disabled={busy || code === ""}>
        {t("offlineLock.secondStep.submit")}
      </button>
    </form>
  );
}
