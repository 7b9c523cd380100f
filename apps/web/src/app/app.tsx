import { Suspense, useEffect, useMemo } from "react";
import { useSession } from "../cloud/session/session-provider";
import { loadInstallationId } from "../cloud/installation-id";
import { browserStores } from "../cloud/storage";
import { useCashierLanguage } from "../i18n/language-provider";
import { CountryGate } from "./gates/country-gate";
import { LoadingScreen } from "./gates/loading-screen";
import { PhoneGate } from "./gates/phone-gate";
import { ShopAddressGate } from "./gates/shop-address-gate";
import { useShopCountry } from "./gates/use-shop-country";
import { Onboarding } from "./onboarding/onboarding";
import type { AppServices } from "./services";
import { lazyScreen } from "./routes/lazy-screen";
import { TextsGate } from "./texts-gate";

// What stands behind a signed-in shop (its database, sync, lock screen and screens) loads once
// a shop is signed in, so the page mounts without parsing it first.
const loadSignedInShop = () => import("./shop/signed-in-shop");
const SignedInShop = lazyScreen(loadSignedInShop);

// The gates a user passes before the screens, in order.
export function App({ services }: { services: AppServices }) {
  const session = useSession();
  const { state } = session;
  const stores = useMemo(() => browserStores(), []);
  const shopId = state.status === "ready" ? state.tenantId : null;
  const country = useShopCountry(session.client, stores.local, shopId);
  const { restoreProduct } = useCashierLanguage();

  // Nobody at the till: the product language is back.
  const signedInStaff = state.staff?.uid ?? null;
  useEffect(() => {
    if (!signedInStaff) void restoreProduct();
  }, [signedInStaff, restoreProduct]);

  // The shop's files load while the texts behind the gate below do; a failure shows when the shop is drawn.
  useEffect(() => {
    if (shopId) void loadSignedInShop().catch(() => undefined);
  }, [shopId]);

  if (shopId && country.state !== "known") {
    return <CountryGate state={country.state} shopId={shopId} onRetry={country.retry} onSignOut={() => void session.signOutCloud()} />;
  }
  return (
    <ShopAddressGate skip={services.desktop}>
      {state.status === "loading" ? (
        <LoadingScreen />
      ) : state.status !== "ready" || !shopId ? (
        <Onboarding />
      ) : session.phoneGate ? (
        <PhoneGate />
      ) : (
        <TextsGate languages={services.languages} waiting={<LoadingScreen />}>
          <Suspense fallback={<LoadingScreen />}>
            <SignedInShop services={services} tenantId={shopId} deviceId={state.deviceId ?? loadInstallationId(stores.local)} />
          </Suspense>
        </TextsGate>
      )}
    </ShopAddressGate>
  );
}
