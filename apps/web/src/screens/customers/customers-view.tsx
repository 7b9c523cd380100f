import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CustomerItem, CustomersController } from "../../customers/customers-controller";
import { formatMinor } from "../../i18n/number-format";
import { customersMessageText, isTrouble } from "./customers-message";
import { CustomerDetail } from "./customer-detail";
import { ListMore } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";

const text = (value: unknown) => (typeof value === "string" ? value : "");

export interface CustomersViewProps {
  controller: CustomersController;
  /** Records and balances are kept by those who may update customers. */
  mayManage: boolean;
  mayTakePayments: boolean;
}

// The customers list with what each owes, found by name or phone, and one customer open.
export function CustomersView({ controller, mayManage, mayTakePayments }: CustomersViewProps) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [query, setQuery] = useState(state.query);
  const search = (event: FormEvent) => {
    event.preventDefault();
    void controller.search(query);
  };
  const owed = (item: CustomerItem) => (item.figures ? formatMinor(item.figures.owed, i18n.language) : "—");
  return (
    <section aria-labelledby="wn-screen-title" aria-busy={state.busy}>
      <h1 id="wn-screen-title">{t("routes.customers")}</h1>
      {state.message ? (
        <p className={isTrouble(state.message) ? "wn-error" : "wn-notice"} role={isTrouble(state.message) ? "alert" : "status"} data-message={state.message.kind}>
          {customersMessageText(t, state.message)}
        </p>
      ) : null}
      {state.open ? (
        <CustomerDetail
          key={state.open.item ? text(state.open.item.row.uid) : "new"}
          open={state.open}
          busy={state.busy}
          mayManage={mayManage}
          mayTakePayments={mayTakePayments}
          onSave={controller.save}
          onPay={controller.takePayment}
          onClose={controller.close}
          onMoreInvoices={() => void controller.showMoreInvoices()}
        />
      ) : (
        <>
          <form className="wn-form wn-inline" role="search" onSubmit={search}>
            <label className="wn-field">
              {t("customers.search")}
              <input name="customer-search" type="search" value={query} onChange={(e) => setQuery(e.target.value)} autoFocus />
            </label>
            <button type="submit" className="wn-button">{t("customers.find")}</button>
            {mayManage ? <button type="button" className="wn-button wn-primary" onClick={controller.startNew}>{t("customers.new")}</button> : null}
          </form>
          {state.status === "loading" ? <p role="status">{t("app.loading")}</p> : null}
          {state.status === "failed" ? <p role="alert">{t("customers.loadFailed")}</p> : null}
          {state.status === "ready" && state.customers.length === 0 ? <p>{t("customers.none")}</p> : null}
          {state.customers.length > 0 ? (
            <table className="wn-table" data-list="customers">
              <thead>
                <tr>
                  <th scope="col">{t("customers.fields.name")}</th>
                  <th scope="col">{t("customers.fields.phone")}</th>
                  {mayManage ? <th scope="col">{t("customers.owed")}</th> : null}
                  <th scope="col">{t("customers.fields.isActive")}</th>
                </tr>
              </thead>
              <tbody>
                {state.customers.map((item) => (
                  <tr key={text(item.row.uid)}>
                    <td>
                      <button type="button" className="wn-link" onClick={() => void controller.open(text(item.row.uid))}>
                        <bdi>{text(item.row.name) || text(item.row.phone)}</bdi>
                      </button>
                    </td>
                    <td><bdi dir="ltr">{text(item.row.phone)}</bdi></td>
                    {mayManage ? <td><bdi dir="ltr">{owed(item)}</bdi></td> : null}
                    <td>{item.row.is_active === 0 ? t("customers.inactive") : t("customers.active")}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          ) : null}
          {state.customers.length > 0 ? (
            <ListMore {...listMoreTexts(t, i18n.language, state.customers.length, state.total)} busy={state.busy} onMore={() => void controller.showMore()} />
          ) : null}
        </>
      )}
    </section>
  );
}
