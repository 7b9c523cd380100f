import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Checkbox, FormGrid, NumberField, TextField, Toolbar } from "@wendrilo/ui";
import { formatMinor } from "../../i18n/number-format";
import type { Dish } from "../../restaurant/dish";
import type { RestaurantController } from "../../restaurant/restaurant-controller";
import type { ModifierGroup } from "../../restaurant/repository/tables";

// Finding a dish by name or scan, then picking its modifiers within each group's minimum and maximum.
export function DishPicker({ controller }: { controller: RestaurantController }) {
  const { t, i18n } = useTranslation();
  const [text, setText] = useState("");
  const [found, setFound] = useState<Dish[]>([]);
  const [dish, setDish] = useState<{ dish: Dish; groups: ModifierGroup[] } | null>(null);
  const [picked, setPicked] = useState<Set<string>>(new Set());
  const [qty, setQty] = useState("1");
  const [note, setNote] = useState("");
  const name = (ar: string, en: string) => (i18n.language !== "ar" && en.trim() !== "" ? en : ar);

  const search = async (event: FormEvent) => {
    event.preventDefault();
    const dishes = await controller.findDishes(text.trim());
    setFound(dishes);
    if (dishes.length === 1) await choose(dishes[0]!);
  };
  const choose = async (chosen: Dish) => {
    setDish({ dish: chosen, groups: await controller.modifierGroups(chosen.productUid) });
    setPicked(new Set());
    setQty("1");
    setNote("");
  };
  const toggle = (group: ModifierGroup, uid: string) => {
    const next = new Set(picked);
    if (next.has(uid)) next.delete(uid);
    else {
      const inGroup = group.modifiers.filter((m) => next.has(m.uid));
      // A group of one choice swaps it; a fuller group takes no more than its maximum.
      if (group.maxSelect === 1) inGroup.forEach((m) => next.delete(m.uid));
      else if (inGroup.length >= group.maxSelect) return;
      next.add(uid);
    }
    setPicked(next);
  };
  const add = async () => {
    if (!dish) return;
    const message = await controller.addDish(dish.dish, dish.groups, picked, Number(qty), note);
    if (message === null) {
      setDish(null);
      setFound([]);
      setText("");
    }
  };

  return (
    <div className="wn-dish-picker">
      <form onSubmit={(e) => void search(e)} role="search">
        <Toolbar>
          <TextField label={t("restaurant.findDish")} type="search" value={text} onChange={setText} />
          <Actions>
            <Button type="submit">{t("restaurant.search")}</Button>
          </Actions>
        </Toolbar>
      </form>
      {found.length > 1 && (
        <ul aria-label={t("restaurant.dishes")}>
          {found.map((d) => (
            <li key={d.productUid}>
              <Button variant="quiet" onClick={() => void choose(d)}>
                <bdi>{d.name}</bdi> — <bdi dir="ltr">{formatMinor(d.price, i18n.language)}</bdi>
              </Button>
            </li>
          ))}
        </ul>
      )}
      {dish && (
        <fieldset>
          <legend>{dish.dish.name}</legend>
          {dish.groups.map((group) => (
            <fieldset key={group.uid}>
              <legend>
                {name(group.nameAr, group.nameEn)} ({t("restaurant.pickRange", { min: group.minSelect, max: group.maxSelect })})
              </legend>
              {group.modifiers.map((m) => (
                <Checkbox
                  key={m.uid}
                  label={`${name(m.nameAr, m.nameEn)}${m.priceDelta > 0 ? ` +${formatMinor(m.priceDelta, i18n.language)}` : ""}`}
                  checked={picked.has(m.uid)}
                  onChange={() => toggle(group, m.uid)}
                />
              ))}
            </fieldset>
          ))}
          <FormGrid>
            <NumberField label={t("restaurant.qty")} value={qty} onChange={setQty} />
            <TextField label={t("restaurant.note")} value={note} onChange={setNote} />
          </FormGrid>
          <Actions>
            <Button variant="primary" onClick={() => void add()}>
              {t("restaurant.addDish")}
            </Button>
          </Actions>
        </fieldset>
      )}
    </div>
  );
}
