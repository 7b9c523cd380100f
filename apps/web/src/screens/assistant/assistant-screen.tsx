// The assistant route: the cloud's assistant through the client, the till's own answers from its reports.
import { useMemo } from "react";
import { useShop } from "../../app/shop/shop-context";
import { createAssistantController } from "../../assistant/assistant-controller";
import { useSession } from "../../cloud/session/session-provider";
import { ShopReportsScreen, type ShopReports } from "../reports/shop-reports-screen";
import { AssistantView } from "./assistant-view";

function Assistant({ shop }: { shop: ShopReports }) {
  const { handle, tenantId } = useShop();
  const { client } = useSession();
  const controller = useMemo(
    () =>
      createAssistantController({
        db: handle.driver,
        tenantId,
        branchUid: shop.own,
        reports: shop.reports,
        online: () => navigator.onLine,
        askCloud: async (question) => {
          const answer = await client.assistant.ask({ question });
          return { textAr: answer.textAr, textEn: answer.textEn };
        },
      }),
    [handle, tenantId, shop, client],
  );
  return <AssistantView controller={controller} currency={shop.currency} />;
}

export default function AssistantScreen() {
  return <ShopReportsScreen route="assistant">{(shop) => <Assistant shop={shop} />}</ShopReportsScreen>;
}
