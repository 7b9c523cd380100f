// A recipe line's component: its name once chosen, and a search of the whole catalogue by name, SKU or a
// scanned code to choose another. Enter takes the first match, so a scan picks at once.
import { useRef, useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Button, CellInput, Notice } from "@wendrilo/ui";
import type { ComponentChoice } from "../../catalogue/catalogue-controller";

interface PickerProps {
  readonly chosen: ComponentChoice | null;
  readonly disabled: boolean;
  readonly find: (text: string) => Promise<ComponentChoice[]>;
  readonly onPick: (choice: ComponentChoice) => void;
}

export function ComponentPicker({ chosen, disabled, find, onPick }: PickerProps) {
  const { t } = useTranslation();
  const [query, setQuery] = useState<string | null>(null);
  const [hits, setHits] = useState<readonly ComponentChoice[] | null>(null);
  // Only the newest search may fill the list: answers can come back out of order.
  const asked = useRef(0);

  const search = (text: string) => {
    setQuery(text);
    const mine = ++asked.current;
    find(text).then(
      (found) => mine === asked.current && setHits(text.trim() === "" ? null : found),
      () => mine === asked.current && setHits([]),
    );
  };
  const pick = (choice: ComponentChoice) => {
    onPick(choice);
    setQuery(null);
    setHits(null);
  };
  const enter = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (hits?.[0]) pick(hits[0]);
  };

  return (
    <div className="wn-component-picker">
      <CellInput
        type="search"
        label={t("catalogue.recipe.component")}
        placeholder={t("catalogue.recipe.find")}
        value={query ?? chosen?.name ?? ""}
        disabled={disabled}
        onChange={search}
        onKeyDown={enter}
      />
      {hits && hits.length === 0 ? <Notice>{t("catalogue.recipe.noMatch")}</Notice> : null}
      {hits && hits.length > 0 ? (
        <ul className="wn-hit-list">
          {hits.map((hit) => (
            <li key={hit.uid}>
              <Button variant="quiet" aria-label={t("catalogue.recipe.pick", { name: hit.name })} onClick={() => pick(hit)}>
                <bdi>{hit.name}</bdi>
              </Button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
