import { Button, TextField } from "@wendrilo/ui";
import { useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { Me } from "../../cloud/schemas";
import { useSession } from "../../cloud/session/session-provider";
import { storeShopFacts } from "../../cloud/shop-facts";
import { browserStores } from "../../cloud/storage";
import { FullScreen } from "../gates/full-screen";
import { FailureLine } from "../failure-line";
import { useCloudAction } from "./use-cloud-action";

type Membership = Me["memberships"][number];
type ShopAnswer = { tenant: Membership["tenant"]; tokens: Parameters<ReturnType<typeof useSession>["adoptTokens"]>[0] };

// The account's shops, and a new one; choosing a shop gives tokens bound to it.
export function ShopChoice() {
  const { t } = useTranslation();
  const { client, adoptTokens, signOutCloud } = useSession();
  const [memberships, setMemberships] = useState<Membership[] | null>(null);
  const [creating, setCreating] = useState(false);
  const [name, setName] = useState("");
  const [country, setCountry] = useState<"SA" | "EG">("SA");
  const listing = useCloudAction();
  const choosing = useCloudAction();

  useEffect(() => {
    void listing.run(async () => setMemberships((await client.auth.me()).memberships));
    // Listed once per client.
  }, [client]);

  // The shop's facts come with the answer, so the country gate need not ask again.
  const enter = (answer: ShopAnswer) => {
    const { tenant } = answer;
    if (tenant.country === "SA" || tenant.country === "EG") {
      storeShopFacts(browserStores().local, tenant.uid, { country: tenant.country, name: tenant.name, businessType: tenant.businessType });
    }
    adoptTokens(answer.tokens);
  };

  const create = (event: FormEvent) => {
    event.preventDefault();
    void choosing.run(async () => enter(await client.tenants.create({ name: name.trim(), country, businessType: "retail" })));
  };

  return (
    <FullScreen title={t("signIn.chooseShop")}>
      {memberships === null && !listing.failure ? <p role="status">{t("app.loading")}</p> : null}
      <ul className="wn-choices">
        {(memberships ?? []).map((m) => (
          <li key={m.tenantUid}>
            <Button large className="wn-choice" disabled={choosing.busy} onClick={() => void choosing.run(async () => enter(await client.tenants.select(m.tenantUid)))}>
              <bdi>{m.tenant.name}</bdi>
            </Button>
          </li>
        ))}
      </ul>
      {creating ? (
        <form className="wn-form" onSubmit={create}>
          <TextField label={t("signIn.shopName")} value={name} onChange={setName} required autoFocus />
          <fieldset className="wn-field wn-radios">
            <legend className="wn-field-label">{t("signIn.country")}</legend>
            {(["SA", "EG"] as const).map((code) => (
              <label key={code} className="wn-check-label">
                <input type="radio" name="country" checked={country === code} onChange={() => setCountry(code)} />
                {t(code === "SA" ? "signIn.saudi" : "signIn.egypt")}
              </label>
            ))}
          </fieldset>
          <Button type="submit" variant="primary" disabled={choosing.busy || name.trim() === ""}>
            {t("signIn.create")}
          </Button>
        </form>
      ) : (
        <Button variant="quiet" onClick={() => setCreating(true)}>
          {t("signIn.newShop")}
        </Button>
      )}
      <FailureLine text={choosing.failure ?? listing.failure} />
      <Button variant="quiet" onClick={() => void signOutCloud()}>
        {t("signIn.signOut")}
      </Button>
    </FullScreen>
  );
}
