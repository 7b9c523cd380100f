import { Tabs } from "@wendrilo/ui";
import { useTranslation } from "react-i18next";

// A screen's tabs, named from the shared texts; each tab's id is "wn-tab-<tab>", which its panel is labelled by.
export function ScreenTabs({ tabs, current, onChoose }: { tabs: readonly string[]; current: string; onChoose: (tab: string) => void }) {
  const { t } = useTranslation();
  return <Tabs tabs={tabs.map((tab) => ({ id: tab, label: t(`tabs.${tab}`) }))} selected={current} onSelect={onChoose} />;
}
