import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Notice, Tabs } from "@wendrilo/ui";
import { formatMinor } from "../../i18n/number-format";
import type { RestaurantController, RestaurantState } from "../../restaurant/restaurant-controller";
import type { FloorTable } from "../../restaurant/repository/tables";
import { TableEditor } from "./table-editor";
import { MAIN_FLOOR } from "../../restaurant/rows";
import { floorText } from "./floor-name";

// The floor plan: tables placed where they stand, with their status and open order; open, move, merge, split.
export function FloorPlan({ controller, state, mayEdit, onOpened }: { controller: RestaurantController; state: RestaurantState; mayEdit: boolean; onOpened: () => void }) {
  const { t, i18n } = useTranslation();
  const [floor, setFloor] = useState<string | null>(null);
  const [picked, setPicked] = useState<FloorTable | null>(null);
  const [editing, setEditing] = useState<FloorTable | "new" | null>(null);
  const shown = floor ?? state.floors[0] ?? MAIN_FLOOR;
  const tables = state.tables.filter((table) => table.floor === shown);

  const choose = async (table: FloorTable) => {
    if (picked && picked.uid !== table.uid && picked.order) {
      setPicked(null);
      if (table.order) await controller.merge(table.order.uid, [picked.order.uid]);
      else await controller.move(picked.order.uid, table.uid, table.name);
      return;
    }
    setPicked(null);
    await controller.openTable(table);
    onOpened();
  };

  return (
    <section aria-label={t("restaurant.tabs.floor")}>
      {state.floors.length > 1 && (
        <Tabs
          label={t("restaurant.floors")}
          idPrefix="wn-floor-"
          tabs={state.floors.map((name) => ({ id: name, label: floorText(name, t("restaurant.mainFloor")) }))}
          selected={shown}
          onSelect={setFloor}
        />
      )}
      {picked && <Notice>{t("restaurant.pickTarget", { table: picked.name })}</Notice>}
      <div className="wn-floor-plan" style={{ position: "relative", minHeight: "24rem" }}>
        {tables.map((table) => (
          <div
            key={table.uid}
            className={`wn-table wn-table-${table.shape} wn-table-${table.status}`}
            style={{ position: "absolute", insetInlineStart: `${table.posX}px`, top: `${table.posY}px` }}
          >
            <Button className="wn-table-tile" data-table={table.name} disabled={state.busy} onClick={() => void choose(table)}>
              <strong>{table.name}</strong>
              <span>{t(`restaurant.status.${table.status}`)}</span>
              {table.order && (
                <span>
                  {t("restaurant.summary", { lines: table.order.lineCount, total: formatMinor(table.order.total, i18n.language) })}
                </span>
              )}
            </Button>
            {table.order && (
              <Button variant="quiet" onClick={() => setPicked(table)} aria-label={t("restaurant.moveOrMerge", { table: table.name })}>
                {t("restaurant.moveOrMergeShort")}
              </Button>
            )}
            {mayEdit && (
              <Button variant="quiet" onClick={() => setEditing(table)} aria-label={t("restaurant.editTable", { table: table.name })}>
                {t("restaurant.edit")}
              </Button>
            )}
          </div>
        ))}
      </div>
      {mayEdit && (
        <Actions>
          <Button variant="primary" onClick={() => setEditing("new")}>
            {t("restaurant.addTable")}
          </Button>
        </Actions>
      )}
      {editing && <TableEditor controller={controller} table={editing === "new" ? null : editing} floor={shown} onClose={() => setEditing(null)} />}
    </section>
  );
}
