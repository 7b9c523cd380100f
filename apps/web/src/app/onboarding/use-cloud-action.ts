import { useState } from "react";
import { useTranslation } from "react-i18next";
import { cloudFailureText } from "../cloud-failure-text";

// Runs one cloud request from a form: busy while it runs, the failure as a sentence.
export function useCloudAction() {
  const { t, i18n } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  async function run(action: () => Promise<void>): Promise<void> {
    setBusy(true);
    setFailure(null);
    try {
      await action();
    } catch (error) {
      setFailure(cloudFailureText(error, t, i18n.language));
    } finally {
      setBusy(false);
    }
  }
  return { busy, failure, run };
}
