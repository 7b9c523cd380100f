// The second sign-in step: the code the server sent, typed or pasted, then Enter.
import { Button, TextField } from "@wendrilo/ui";
import { useState } from "react";
import { useTranslation } from "react-i18next";

export function SecondStepForm({ busy, onSubmit }: { busy: boolean; onSubmit: (code: string) => void }) {
  const { t } = useTranslation();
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
      <TextField
        label={t("offlineLock.secondStep.code")}
        hint={t("offlineLock.secondStep.hint")}
        dir="ltr"
        inputMode="numeric"
        autoComplete="one-time-code"
        autoFocus
        maxLength={12}
        value={code}
        onChange={(text) => setCode(text.replace(/\D/g, ""))}
      />
      <Button type="submit" variant="primary" large disabled={busy || code === ""}>
        {t("offlineLock.secondStep.submit")}
      </Button>
    </form>
  );
}
