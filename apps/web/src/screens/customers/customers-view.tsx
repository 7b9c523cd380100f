import { useState, useSyncExternalStore, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Badge, Button, DataTable, ListMore, Notice, PageHeader, TextField, Toolbar } from "@wendrilo/ui";
import { listMoreTexts } from "../../app/list-more-texts";
import type { CustomerItem, CustomersController } from "../../customers/customers-controller";
import { MoneyText } from "../../i18n/shown-text";
import { customersMessageText, isTrouble } from "./customers-message";
import { CustomerDetail } from "./customer-detail";
import "./customers.css";

const text = (value: unknown) => (typeof value === "string" ? value : "");

export interface CustomersViewProps {
  controller: CustomersController;
  /** Records and balances are kept by those who may update customers. */
  mayManage: boolean;
  mayTakePayments: boolean;
}

// The customers list with what each owes, found by name or phone; one customer opens in a dialog over it.
export function CustomersView({ controller, mayManage, mayTakePayments }: CustomersViewProps) {
  const { t, i18n } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [query, setQuery] = useState(state.query);
  const search = (event: FormEvent) => {
    event.preventDefault();
    void controller.search(query);
  };
  const uidOf = (item: CustomerItem) => text(item.row.uid);
  return (
    <section aria-labelledby="wn-screen-title" aria-busy={state.busy}>
      <PageHeader
        title={t("routes.customers")}
        actions={
          mayManage ? (
            <Button variant="primary" onClick={controller.startNew}>
              {t("customers.new")}
            </Button>
          ) : null
        }
      />
      {state.message ? (
        <Notice tone={isTrouble(state.message) ? "error" : "success"} data-message={state.message.kind}>
          {customersMessageText(t, state.message)}
        </Notice>
      ) : null}
      <form role="search" onSubmit={search}>
        <Toolbar>
          <TextField label={t("customers.search")} name="customer-search" type="search" value={query} onChange={setQuery} autoFocus />
          <Actions>
            <Button type="submit">{t("customers.find")}</Button>
          </Actions>
        </Toolbar>
      </form>
      {state.status === "loading" ? <p role="status">{t("app.loading")}</p> : null}
      {state.status === "failed" ? <Notice tone="error">{t("customers.loadFailed")}</Notice> : null}
      {state.status === "ready" ? (
        <div data-list="customers">
          <DataTable<CustomerItem>
            label={t("routes.customers")}
            rows={state.customers}
            rowKey={uidOf}
            emptyText={t("customers.none")}
            columns={[
              {
                key: "name",
                header: t("customers.fields.name"),
                cell: (item) => (
                  <Button variant="quiet" onClick={() => void controller.open(uidOf(item))}>
                    <bdi>{text(item.row.name) || text(item.row.phone)}</bdi>
                  </Button>
                ),
              },
              { key: "phone", header: t("customers.fields.phone"), cell: (item) => <bdi dir="ltr">{text(item.row.phone)}</bdi> },
              ...(mayManage
                ? [{ key: "owed", header: t("customers.owed"), align: "end" as const, cell: (item: CustomerItem) => (item.figures ? <MoneyText minor={item.figures.owed} /> : "—") }]
                : []),
              {
                key: "active",
                header: t("customers.fields.isActive"),
                cell: (item) => (item.row.is_active === 0 ? <Badge tone="warning">{t("customers.inactive")}</Badge> : <Badge>{t("customers.active")}</Badge>),
              },
            ]}
          />
          {state.customers.length > 0 ? (
            <ListMore {...listMoreTexts(t, i18n.language, state.customers.length, state.total)} busy={state.busy} onMore={() => void controller.showMore()} />
          ) : null}
        </div>
      ) : null}
      {state.open ? (
        <CustomerDetail
          key={state.open.item ? uidOf(state.open.item) : "new"}
          open={state.open}
          busy={state.busy}
          mayManage={mayManage}
          mayTakePayments={mayTakePayments}
          onSave={controller.save}
          onPay={controller.takePayment}
          onClose={controller.close}
          onMoreInvoices={() => void controller.showMoreInvoices()}
        />
      ) : null}
    </section>
  );
}
