import { useEffect, useMemo, useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Card, DataTable, FormGrid, ListMore, Notice, SelectField, TextField } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
import { liveBranches, type BranchChoice } from "../../app/shop/branches";
import { useLiveController, useShopCurrency, useStoreScreen } from "../../app/shop/use-store-screen";
import { useActionRights } from "../../app/use-staff-rights";
import { createTransfersController, type TransfersController, type TransfersMessage } from "../../stock/transfers-controller";
import { DateTimeText, QuantityText } from "../../i18n/shown-text";
import type { TransferSummary } from "../../local-db/repository/stock-writes/transfer-reads";
import { ChosenProducts } from "./chosen-products";

// Transfers between branches: a new dispatch from this branch, and the transfers out and in, those sent here
// received with one press.
export function TransfersTab() {
  const { t } = useTranslation();
  const { handle, tenantId, deviceId, context, guard, notifyLocalChange, revision } = useStoreScreen();
  const may = useActionRights();
  const currency = useShopCurrency();
  const [branches, setBranches] = useState<BranchChoice[]>([]);

  useEffect(() => {
    let live = true;
    liveBranches(handle.driver, tenantId).then((found) => live && setBranches(found), () => undefined);
    return () => {
      live = false;
    };
  }, [handle, tenantId, revision]);

  const controller = useMemo(() => {
    if (currency === null || currency === "unknown") return null;
    return createTransfersController({
      db: handle.driver,
      repo: handle.repo,
      context: { tenantId, deviceId, staffUid: context.staffUid, currency },
      guard,
      onLocalChange: notifyLocalChange,
    });
  }, [currency, handle, tenantId, deviceId, context.staffUid, guard, notifyLocalChange]);
  useLiveController(controller, revision);

  if (currency === null) return <Notice>{t("app.loading")}</Notice>;
  if (controller === null) return <Notice tone="error">{t("store.unavailable")}</Notice>;
  return <TransfersView controller={controller} branches={branches} mayDispatch={may.dispatchTransfer} mayReceive={may.receiveTransfer} />;
}

function messageText(t: (key: string, values?: Record<string, string>) => string, message: TransfersMessage): string {
  if (message.kind === "dispatched") return t("transfers.messages.dispatched", { number: message.number });
  if (message.kind === "refused") return t(`transfers.refused.${message.code}`);
  if (message.kind === "denied") return t(`denied.${message.action}`);
  return t(`transfers.messages.${message.kind}`);
}

export function TransfersView(props: { controller: TransfersController; branches: readonly BranchChoice[]; mayDispatch: boolean; mayReceive: boolean }) {
  const { controller, mayDispatch, mayReceive } = props;
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const destinations = props.branches.filter((b) => b.uid !== state.branchUid);
  const [to, setTo] = useState("");
  const [notes, setNotes] = useState("");
  const branchName = (b: BranchChoice) => (i18n.language === "ar" ? b.nameAr : b.nameEn || b.nameAr);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const message = await controller.dispatch(to || destinations[0]?.uid || "", notes);
    if (message.kind === "dispatched") setNotes("");
  };
  const trouble = state.message !== null && (state.message.kind === "refused" || state.message.kind === "failed" || state.message.kind === "denied");

  const branchOf = (row: TransferSummary) => (i18n.language === "ar" ? row.otherBranch.nameAr : row.otherBranch.nameEn || row.otherBranch.nameAr) ?? "";
  const stateOf = (row: TransferSummary) =>
    row.receivedAt ? (
      t("transfers.received")
    ) : row.incoming && mayReceive ? (
      <Button variant="quiet" data-action="receive" disabled={state.busy} onClick={() => void controller.receive(row.uid)}>
        {t("transfers.receive")}
      </Button>
    ) : (
      t("transfers.onTheWay")
    );

  return (
    <div className="wn-transfers">
      {state.receivedElsewhere.map((number) => (
        <Notice key={number} tone="warning" data-notice="received-elsewhere">
          <bdi dir="ltr">{number}</bdi>: {t("transfers.receivedElsewhere")}
        </Notice>
      ))}
      {state.message ? (
        <Notice tone={trouble ? "error" : "success"} data-message={state.message.kind}>
          {messageText(t, state.message)}
        </Notice>
      ) : null}
      {state.status === "failed" ? <Notice tone="error">{t("transfers.loadFailed")}</Notice> : null}
      {mayDispatch ? (
        <Card title={t("transfers.new")}>
          <form onSubmit={submit} aria-label={t("transfers.new")}>
            <FormGrid>
              <SelectField label={t("transfers.to")} name="transfer-to" value={to || destinations[0]?.uid || ""} onChange={setTo}>
                {destinations.map((b) => (
                  <option key={b.uid} value={b.uid}>
                    {branchName(b)}
                  </option>
                ))}
              </SelectField>
              <TextField label={t("transfers.notes")} name="transfer-notes" value={notes} onChange={setNotes} />
            </FormGrid>
            <ChosenProducts chooser={controller.chooser} countLabel={t("transfers.qty")} />
            <Actions>
              <Button type="submit" variant="primary" disabled={state.busy || destinations.length === 0}>
                {t("transfers.dispatch")}
              </Button>
            </Actions>
          </form>
        </Card>
      ) : null}
      <div data-list="transfers">
        <DataTable<TransferSummary>
          label={t("tabs.transfers")}
          rows={state.transfers}
          rowKey={(row) => row.uid}
          rowData={(row) => ({ "data-transfer": row.transferNumber })}
          emptyText={t("transfers.none")}
          columns={[
            { key: "number", header: t("transfers.number"), cell: (row) => <bdi dir="ltr">{row.transferNumber}</bdi> },
            { key: "direction", header: t("transfers.direction"), cell: (row) => t(row.incoming ? "transfers.in" : "transfers.out") },
            { key: "branch", header: t("transfers.branch"), cell: (row) => <bdi>{branchOf(row)}</bdi> },
            { key: "sent", header: t("transfers.dispatchedAt"), cell: (row) => <DateTimeText at={row.dispatchedAt} /> },
            { key: "qty", header: t("transfers.qty"), align: "end", cell: (row) => <QuantityText value={row.qtyBase} /> },
            { key: "state", header: t("transfers.state"), cell: stateOf },
          ]}
        />
      </div>
      <ListMore {...listMoreTexts(t, i18n.language, state.transfers.length, state.total)} busy={state.busy} onMore={() => void controller.showMore()} />
    </div>
  );
}
