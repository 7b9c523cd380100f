import { useEffect, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { Notice, PageHeader } from "@wendrilo/ui";
import type { ShiftsController } from "../../shifts/shifts-controller";
import { CloseForm } from "./close-form";
import { CurrentShift } from "./current-shift";
import { ExpenseForm } from "./expense-form";
import { HistoryList } from "./history-list";
import { OpenForm } from "./open-form";
import { PendingList } from "./pending-list";
import { isTrouble, messageText } from "./shift-texts";

export interface ShiftsViewProps {
  controller: ShiftsController;
  signedIn: boolean;
  mayOpen: boolean;
  mayClose: boolean;
}

// The shifts screen over its controller: open, watch, spend from, close and report on this till's drawer.
export function ShiftsView({ controller, signedIn, mayOpen, mayClose }: ShiftsViewProps) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  useEffect(() => {
    void controller.refresh();
  }, [controller]);

  if (state.status === "loading") return <Notice>{t("app.loading")}</Notice>;
  if (state.status === "failed") return <Notice tone="error">{t("shifts.loadFailed")}</Notice>;
  const { current, closing, policy, busy, message } = state;
  return (
    <section aria-labelledby="wn-screen-title" aria-busy={busy}>
      <PageHeader title={t("routes.shifts")} />
      {message ? <Notice tone={isTrouble(message) ? "error" : "success"}>{messageText(t, message)}</Notice> : null}
      {current === null ? (
        <OpenForm mayOpen={mayOpen} signedIn={signedIn} busy={busy} onOpen={controller.open} />
      ) : (
        <>
          <CurrentShift open={state.openShifts} current={current} names={state.staffNames} />
          <ExpenseForm key={current.shift.uid} expected={current.snapshot.expected} busy={busy} onRecord={controller.recordDrawerExpense} />
          {mayClose && closing && policy ? (
            <CloseForm
              key={`${closing.shift.uid}:${closing.snapshot.expected}`}
              expected={closing.snapshot.expected}
              heldCarts={closing.snapshot.heldOrders}
              policy={policy}
              busy={busy}
              onClose={controller.close}
            />
          ) : (
            <Notice>{t("shifts.close.closingOnly")}</Notice>
          )}
        </>
      )}
      {mayClose ? <PendingList pending={state.pending} names={state.staffNames} busy={busy} onApprove={controller.approve} /> : null}
      {state.history && policy ? (
        <HistoryList history={state.history} policy={policy} names={state.staffNames} busy={busy} onPrint={controller.print} onMore={() => void controller.showMoreHistory()} />
      ) : null}
    </section>
  );
}
