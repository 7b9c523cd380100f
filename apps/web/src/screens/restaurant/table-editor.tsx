import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, FormGrid, latinDigits, ModalDialog, NumberField, SelectField, TextField } from "@wendrilo/ui";
import type { RestaurantController, RestaurantMessage } from "../../restaurant/restaurant-controller";
import type { FloorTable } from "../../restaurant/repository/tables";
import type { TableShape } from "../../restaurant/rows";
import { floorOfTyped, floorText } from "./floor-name";
import { RestaurantMessageLine } from "./restaurant-message";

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
  const [message, setMessage] = useState<RestaurantMessage | null>(null);
  // Closed once done; a refusal is said here, where the person is looking.
  const settle = (answer: RestaurantMessage | null) => (answer?.kind === "done" ? onClose() : setMessage(answer));

  const save = async () => {
    const answer = await controller.saveTable({
      ...(table ? { uid: table.uid } : {}),
      name,
      capacity: Number(latinDigits(capacity)),
      floor: floorOfTyped(floorName, t("restaurant.mainFloor")),
      shape,
      posX: Number(latinDigits(posX)),
      posY: Number(latinDigits(posY)),
    });
    settle(answer);
  };

  const title = table ? t("restaurant.editTable", { table: table.name }) : t("restaurant.addTable");
  return (
    <ModalDialog title={title} titleId="wn-table-editor-title" onClose={onClose} onConfirm={() => void save()}>
      <RestaurantMessageLine message={message} />
      <FormGrid>
        <TextField label={t("restaurant.fields.name")} value={name} onChange={setName} autoFocus />
        <NumberField label={t("restaurant.fields.capacity")} inputMode="numeric" value={capacity} onChange={setCapacity} />
        <TextField label={t("restaurant.fields.floor")} value={floorName} onChange={setFloorName} />
        <SelectField label={t("restaurant.fields.shape")} value={shape} onChange={(value) => setShape(value as TableShape)}>
          {SHAPES.map((s) => (
            <option key={s} value={s}>
              {t(`restaurant.shapes.${s}`)}
            </option>
          ))}
        </SelectField>
        <NumberField label={t("restaurant.fields.posX")} inputMode="numeric" value={posX} onChange={setPosX} />
        <NumberField label={t("restaurant.fields.posY")} hint={t("restaurant.fields.placeHint")} inputMode="numeric" value={posY} onChange={setPosY} />
      </FormGrid>
      <Actions>
        <Button type="submit" variant="primary">
          {t("restaurant.save")}
        </Button>
        {table && (
          <Button variant="danger" onClick={() => void controller.archiveTable(table.uid).then(settle)}>
            {t("restaurant.archive")}
          </Button>
        )}
        <Button onClick={onClose}>{t("restaurant.close")}</Button>
      </Actions>
    </ModalDialog>
  );
}
