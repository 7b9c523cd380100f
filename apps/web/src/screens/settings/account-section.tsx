// Settings → account: the current shop, switching to another of the account's shops (online), and
// signing out of the till or of the account.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { Me } from "../../cloud/schemas";
import { useSession } from "../../cloud/session/session-provider";
import { storeShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { Actions, Button } from "@wendrilo/ui";

type Membership = Me["memberships"][number];

export function AccountSection({ shopName, tenantId }: { shopName: string | null; tenantId: string }) {
  const { t } = useTranslation();
  const id = useId();
  const { client, adoptTokens, signOutStaff, signOutCloud } = useSession();
  const [shops, setShops] = useState<Membership[] | null>(null);
  const [status, setStatus] = useState("");
  const list = () => {
    setStatus(t("settings.loading"));
    client.auth.me().then(
      (me) => {
        setShops(me.memberships.filter((m) => m.tenantUid !== tenantId));
        setStatus("");
      },
      () => setStatus(t("settings.account.offline")),
    );
  };
  const choose = (membership: Membership) => {
    client.tenants.select(membership.tenantUid).then(
      (answer) => {
        const { tenant } = answer;
        if (tenant.country === "SA" || tenant.country === "EG") {
          storeShopFacts(browserStores().local, tenant.uid, { country: tenant.country, name: tenant.name, businessType: tenant.businessType });
        }
        adoptTokens(answer.tokens);
      },
      () => setStatus(t("settings.account.offline")),
    );
  };
  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.account")}</h2>
      <dl className="wn-facts">
        <div>
          <dt>{t("settings.account.shop")}</dt>
          <dd>
            <bdi>{shopName ?? "—"}</bdi>
          </dd>
        </div>
        <div>
          <dt>{t("settings.account.shopId")}</dt>
          <dd dir="ltr">{tenantId}</dd>
        </div>
      </dl>
      <Actions>
        <Button onClick={list}>{t("settings.account.switch")}</Button>
        <Button onClick={() => void signOutStaff()}>{t("settings.account.lock")}</Button>
        <Button variant="danger" onClick={() => void signOutCloud()}>
          {t("settings.account.signOut")}
        </Button>
      </Actions>
      {shops ? (
        <ul className="wn-choices">
          {shops.length === 0 ? <li>{t("settings.account.noOtherShop")}</li> : null}
          {shops.map((m) => (
            <li key={m.tenantUid}>
              <Button className="wn-choice" onClick={() => choose(m)}>
                <bdi>{m.tenant.name}</bdi>
              </Button>
            </li>
          ))}
        </ul>
      ) : null}
      <p role="status">{status}</p>
    </section>
  );
}
