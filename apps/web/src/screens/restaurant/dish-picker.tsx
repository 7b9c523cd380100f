import { useEffect, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, TextField, Toolbar } from "@wendrilo/ui";
import { MoneyText } from "../../i18n/shown-text";
import type { Dish } from "../../restaurant/dish";
import type { RestaurantController } from "../../restaurant/restaurant-controller";
import type { ModifierGroup } from "../../restaurant/repository/tables";
import { DishDialog } from "./dish-dialog";

// Dishes as large buttons, found by name, code or scan; one found by a search alone opens at once.
export function DishPicker({ controller }: { controller: RestaurantController }) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const [menu, setMenu] = useState<readonly Dish[]>([]);
  /** What the last search found; the menu's first dishes before any. */
  const [found, setFound] = useState<readonly Dish[] | null>(null);
  const shown = found ?? menu;
  const [dish, setDish] = useState<{ dish: Dish; groups: ModifierGroup[] } | null>(null);
  const searchField = useRef<HTMLInputElement>(null);

  // The first dishes of the menu before anything is typed: a finger picks without a keyboard.
  useEffect(() => {
    let live = true;
    controller.findDishes("").then(
      (dishes) => live && setMenu(dishes),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [controller]);

  const choose = async (chosen: Dish) => setDish({ dish: chosen, groups: await controller.modifierGroups(chosen.productUid) });
  const search = async (event: FormEvent) => {
    event.preventDefault();
    const dishes = await controller.findDishes(text.trim());
    setFound(dishes);
    if (dishes.length === 1) await choose(dishes[0]!);
  };

  return (
    <section className="wn-dish-picker" aria-label={t("restaurant.addDishes")}>
      <form onSubmit={(e) => void search(e)} role="search">
        <Toolbar>
          <TextField ref={searchField} label={t("restaurant.findDish")} type="search" value={text} onChange={setText} />
          <Actions>
            <Button type="submit">{t("restaurant.search")}</Button>
          </Actions>
        </Toolbar>
      </form>
      {found?.length === 0 ? <p className="wn-line-extra">{t("restaurant.noDishFound")}</p> : null}
      {shown.length > 0 ? (
        <ul className="wn-dish-grid" aria-label={t("restaurant.dishes")}>
          {shown.map((d) => (
            <li key={d.productUid}>
              <Button className="wn-dish-tile" data-dish-pick={d.name} onClick={() => void choose(d)}>
                <bdi>{d.name}</bdi>
                <MoneyText minor={d.price} />
              </Button>
            </li>
          ))}
        </ul>
      ) : null}
      {dish ? (
        <DishDialog
          dish={dish.dish}
          groups={dish.groups}
          returnFocus={searchField}
          onAdd={(picked, qty, note) => controller.addDish(dish.dish, dish.groups, picked, qty, note)}
          onClose={() => {
            setDish(null);
            setFound(null);
            setText("");
          }}
        />
      ) : null}
    </section>
  );
}
