// The reports route: the shop's figures for a period at this branch or all, read from the till's own database.
import { ReportsView } from "./reports-view";
import { ShopReportsScreen } from "./shop-reports-screen";

export default function ReportsScreen() {
  return (
    <ShopReportsScreen route="reports">
      {({ reports, currency, branches, own }) => <ReportsView controller={reports} currency={currency} branches={branches} own={own} />}
    </ShopReportsScreen>
  );
}
