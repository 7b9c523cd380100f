import { useEffect, useMemo, useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { ListMore } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
import { liveBranches, type BranchChoice } from "../../app/shop/branches";
import { useLiveController, useShopCurrency, useStoreScreen } from "../../app/shop/use-store-screen";
import { useActionRights } from "../../app/use-staff-rights";
import { createTransfersController, type TransfersController, type TransfersMessage } from "../../stock/transfers-controller";
import { DateTimeText } from "../../i18n/shown-text";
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

  if (currency === null) return <p role="status">{t("app.loading")}</p>;
  if (controller === null) return <p role="alert">{t("store.unavailable")}</p>;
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

  return (
    <div className="wn-transfers">
      {state.receivedElsewhere.map((number) => (
        <p key={number} role="alert" className="wn-notice" data-notice="received-elsewhere">
          <bdi dir="ltr">{number}</bdi>: {t("transfers.receivedElsewhere")}
        </p>
      ))}
      {state.message ? (
        <p role={trouble ? "alert" : "status"} className={trouble ? "wn-error" : "wn-notice"}>
          {messageText(t, state.message)}
        </p>
      ) : null}
      {state.status === "failed" ? <p role="alert">{t("transfers.loadFailed")}</p> : null}
      {mayDispatch ? (
        <form onSubmit={submit} aria-labelledby="wn-transfer-new">
          <h2 id="wn-transfer-new">{t("transfers.new")}</h2>
          <label>
            {t("transfers.to")}{" "}
            <select name="transfer-to" value={to || destinations[0]?.uid || ""} onChange={(e) => setTo(e.target.value)}>
              {destinations.map((b) => (
                <option key={b.uid} value={b.uid}>{branchName(b)}</option>
              ))}
            </select>
          </label>
          <ChosenProducts chooser={controller.chooser} countLabel={t("transfers.qty")} />
          <label>
            {t("transfers.notes")} <input name="transfer-notes" value={notes} onChange={(e) => setNotes(e.target.value)} />
          </label>
          <button type="submit" className="wn-primary" disabled={state.busy || destinations.length === 0}>{t("transfers.dispatch")}</button>
        </form>
      ) : null}
      <table className="wn-table" data-list="transfers">
        <thead>
          <tr>
            <th scope="col">{t("transfers.number")}</th>
            <th scope="col">{t("transfers.direction")}</th>
            <th scope="col">{t("transfers.branch")}</th>
            <th scope="col">{t("transfers.dispatchedAt")}</th>
            <th scope="col">{t("transfers.qty")}</th>
            <th scope="col">{t("transfers.state")}</th>
          </tr>
        </thead>
        <tbody>
          {state.transfers.map((row) => (
            <tr key={row.uid} data-transfer={row.transferNumber}>
              <td><bdi dir="ltr">{row.transferNumber}</bdi></td>
              <td>{t(row.incoming ? "transfers.in" : "transfers.out")}</td>
              <td><bdi>{(i18n.language === "ar" ? row.otherBranch.nameAr : row.otherBranch.nameEn || row.otherBranch.nameAr) ?? ""}</bdi></td>
              <td><DateTimeText at={row.dispatchedAt} /></td>
              <td><bdi dir="ltr">{row.qtyBase}</bdi></td>
              <td>
                {row.receivedAt ? (
                  t("transfers.received")
                ) : row.incoming && mayReceive ? (
                  <button type="button" className="wn-link" data-action="receive" disabled={state.busy} onClick={() => void controller.receive(row.uid)}>
                    {t("transfers.receive")}
                  </button>
                ) : (
                  t("transfers.onTheWay")
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <ListMore {...listMoreTexts(t, i18n.language, state.transfers.length, state.total)} busy={state.busy} onMore={() => void controller.showMore()} />
    </div>
  );
}
