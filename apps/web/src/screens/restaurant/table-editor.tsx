import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { RestaurantController } from "../../restaurant/restaurant-controller";
import type { FloorTable } from "../../restaurant/repository/tables";
import type { TableShape } from "../../restaurant/rows";
import { floorOfTyped, floorText } from "./floor-name";

const SHAPES: readonly TableShape[] = ["square", "circle", "rectangle"];

// Adding or changing one table: name, seats, floor, shape and place on the plan; archiving it.
export function TableEditor({ controller, table, floor, onClose }: { controller: RestaurantController; table: FloorTable | null; floor: string; onClose: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState(table?.name ?? "");
  const [capacity, setCapacity] = useState(String(table?.capacity ?? 4));
  const [floorName, setFloorName] = useState(() => floorText(table?.floor ?? floor, t("restaurant.mainFloor")));
  const [shape, setShape] = useState<TableShape>(table?.shape ?? "square");
  const [posX, setPosX] = useState(String(table?.posX ?? 0));
  const [posY, setPosY] = useState(String(table?.posY ?? 0));

  const save = async (event: FormEvent) => {
    event.preventDefault();
    const message = await controller.saveTable({
      ...(table ? { uid: table.uid } : {}),
      name,
      capacity: Number(capacity),
      floor: floorOfTyped(floorName, t("restaurant.mainFloor")),
      shape,
      posX: Number(posX),
      posY: Number(posY),
    });
    if (message?.kind === "done") onClose();
  };

  return (
    <form aria-label={table ? t("restaurant.editTable", { table: table.name }) : t("restaurant.addTable")} onSubmit={(e) => void save(e)}>
      <label>
        {t("restaurant.fields.name")}
        <input value={name} onChange={(e) => setName(e.target.value)} autoFocus />
      </label>
      <label>
        {t("restaurant.fields.capacity")}
        <input inputMode="numeric" value={capacity} onChange={(e) => setCapacity(e.target.value)} />
      </label>
      <label>
        {t("restaurant.fields.floor")}
        <input value={floorName} onChange={(e) => setFloorName(e.target.value)} />
      </label>
      <label>
        {t("restaurant.fields.shape")}
        <select value={shape} onChange={(e) => setShape(e.target.value as TableShape)}>
          {SHAPES.map((s) => (
            <option key={s} value={s}>
              {t(`restaurant.shapes.${s}`)}
            </option>
          ))}
        </select>
      </label>
      <label>
        {t("restaurant.fields.posX")}
        <input inputMode="numeric" value={posX} onChange={(e) => setPosX(e.target.value)} />
      </label>
      <label>
        {t("restaurant.fields.posY")}
        <input inputMode="numeric" value={posY} onChange={(e) => setPosY(e.target.value)} />
      </label>
      <button type="submit">{t("restaurant.save")}</button>
      {table && (
        <button type="button" onClick={() => void controller.archiveTable(table.uid).then(onClose)}>
          {t("restaurant.archive")}
        </button>
      )}
      <button type="button" onClick={onClose}>
        {t("restaurant.close")}
      </button>
    </form>
  );
}
