import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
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
        <label>
          {t("restaurant.findDish")}
          <input value={text} onChange={(e) => setText(e.target.value)} />
        </label>
        <button type="submit">{t("restaurant.search")}</button>
      </form>
      {found.length > 1 && (
        <ul aria-label={t("restaurant.dishes")}>
          {found.map((d) => (
            <li key={d.productUid}>
              <button type="button" onClick={() => void choose(d)}>
                {d.name} — {formatMinor(d.price, i18n.language)}
              </button>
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
                <label key={m.uid}>
                  <input type="checkbox" checked={picked.has(m.uid)} onChange={() => toggle(group, m.uid)} />
                  {name(m.nameAr, m.nameEn)}
                  {m.priceDelta > 0 && ` +${formatMinor(m.priceDelta, i18n.language)}`}
                </label>
              ))}
            </fieldset>
          ))}
          <label>
            {t("restaurant.qty")}
            <input inputMode="decimal" value={qty} onChange={(e) => setQty(e.target.value)} />
          </label>
          <label>
            {t("restaurant.note")}
            <input value={note} onChange={(e) => setNote(e.target.value)} />
          </label>
          <button type="button" onClick={() => void add()}>
            {t("restaurant.addDish")}
          </button>
        </fieldset>
      )}
    </div>
  );
}
