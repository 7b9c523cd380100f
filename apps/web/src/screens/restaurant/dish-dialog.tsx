import { useState, type RefObject } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, FormGrid, ModalDialog, NumberField, TextField } from "@wendrilo/ui";
import { formatMinor, formatNumber } from "../../i18n/number-format";
import type { Dish } from "../../restaurant/dish";
import type { RestaurantMessage } from "../../restaurant/restaurant-controller";
import type { ModifierGroup } from "../../restaurant/repository/tables";
import { shownName } from "./modifier-names";
import { RestaurantMessageLine } from "./restaurant-message";
import { typedQuantity } from "./typed-quantity";

/** The picks after one modifier is touched: a group of one choice swaps it; a fuller group takes no more than its maximum. */
export function togglePick(picked: ReadonlySet<string>, group: ModifierGroup, uid: string): ReadonlySet<string> {
  const next = new Set(picked);
  if (next.delete(uid)) return next;
  const inGroup = group.modifiers.filter((m) => next.has(m.uid));
  if (group.maxSelect === 1) inGroup.forEach((m) => next.delete(m.uid));
  else if (inGroup.length >= group.maxSelect) return picked;
  next.add(uid);
  return next;
}

// One dish on its way to the order: its modifiers within each group's minimum and maximum, how many, a note.
export function DishDialog({ dish, groups, returnFocus, onAdd, onClose }: {
  dish: Dish;
  groups: readonly ModifierGroup[];
  /** Where the next dish is looked for. */
  returnFocus: RefObject<HTMLElement | null>;
  onAdd: (picked: ReadonlySet<string>, qty: number, note: string) => Promise<RestaurantMessage | null>;
  onClose: () => void;
}) {
  const { t, i18n } = useTranslation();
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());
  const [qty, setQty] = useState("1");
  const [note, setNote] = useState("");
  const [message, setMessage] = useState<RestaurantMessage | null>(null);
  const add = async () => {
    const answer = await onAdd(picked, typedQuantity(qty), note);
    if (answer === null) onClose();
    else setMessage(answer);
  };
  return (
    <ModalDialog title={dish.name} titleId="wn-dish-title" className="wn-dish-dialog" returnFocus={returnFocus} onClose={onClose} onConfirm={() => void add()}>
      <RestaurantMessageLine message={message} />
      {groups.map((group) => (
        <fieldset key={group.uid} className="wn-modifier-group">
          <legend>{shownName(group.nameAr, group.nameEn, i18n.language)}</legend>
          <p className="wn-line-extra">
            {t("restaurant.pickRange", { min: formatNumber(group.minSelect, i18n.language), max: formatNumber(group.maxSelect, i18n.language) })}
          </p>
          {group.modifiers.map((m) => (
            <Checkbox
              key={m.uid}
              label={
                <>
                  {shownName(m.nameAr, m.nameEn, i18n.language)}
                  {m.priceDelta > 0 ? (
                    <>
                      {" "}
                      <bdi dir="ltr">+{formatMinor(m.priceDelta, i18n.language)}</bdi>
                    </>
                  ) : null}
                </>
              }
              checked={picked.has(m.uid)}
              onChange={() => setPicked(togglePick(picked, group, m.uid))}
            />
          ))}
        </fieldset>
      ))}
      <FormGrid>
        <NumberField label={t("restaurant.qty")} value={qty} onChange={setQty} autoFocus={groups.length === 0} />
        <TextField label={t("restaurant.note")} maxLength={200} value={note} onChange={setNote} />
      </FormGrid>
      <Actions>
        <Button type="submit" variant="primary" large>
          {t("restaurant.addDish")}
        </Button>
        <Button onClick={onClose}>{t("restaurant.close")}</Button>
      </Actions>
    </ModalDialog>
  );
}
