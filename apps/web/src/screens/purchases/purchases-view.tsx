import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Button, PageHeader } from "@wendrilo/ui";

// A view that takes the whole purchases screen (a supplier's account, an order): its own heading and buttons,
// and the way back to the list it was opened from.
export function PurchasesView({ title, subtitle, actions, onBack, children }: {
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
  onBack: () => void;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  return (
    <section aria-labelledby="wn-screen-title" className="wn-purchases">
      <PageHeader
        title={title}
        subtitle={subtitle}
        actions={
          <>
            {actions}
            <Button variant="quiet" data-action="back" onClick={onBack}>
              {t("store.back")}
            </Button>
          </>
        }
      />
      {children}
    </section>
  );
}
