// "An invoice went out with no e-stamp": shown after a Saudi sale whose till QR could not be made, with
// how many more this screen has seen.
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { Button, Notice } from "@wendrilo/ui";
import type { SaleRecord } from "../../sales/posting/post-sale";

export function useNoStampBanner() {
  const { t } = useTranslation();
  const [failures, setFailures] = useState<{ number: string; reason: string }[]>([]);
  const saleCompleted = useCallback((sale: SaleRecord) => {
    const notice = sale.notices.find((n) => n.key === "zatca.noStamp");
    if (notice) setFailures((seen) => [...seen, { number: String(notice.values?.number ?? ""), reason: String(notice.values?.reason ?? "") }]);
  }, []);
  const last = failures.at(-1);
  const banner = last ? (
    <Notice tone="error" className="wn-no-stamp">
      {t("zatca.noStamp", last)}
      {failures.length > 1 ? ` ${t("zatca.noStampMore", { value: failures.length - 1 })}` : null}
      <Button variant="quiet" onClick={() => setFailures([])} aria-label={t("sales.dismiss")}>
        ×
      </Button>
    </Notice>
  ) : null;
  return { saleCompleted, banner };
}
