import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, Notice, Tabs, Toolbar } from "@wendrilo/ui";
import type { RestaurantController, RestaurantState } from "../../restaurant/restaurant-controller";
import type { FloorTable } from "../../restaurant/repository/tables";
import { MAIN_FLOOR } from "../../restaurant/rows";
import { floorText } from "./floor-name";
import { planRows } from "./plan-rows";
import { TableCard } from "./table-card";
import { TableEditor } from "./table-editor";

// The floor plan: a card per table in rows as the tables stand, with its state; open, move, merge, split.
export function FloorPlan({ controller, state, mayEdit, onOpened }: { controller: RestaurantController; state: RestaurantState; mayEdit: boolean; onOpened: () => void }) {
  const { t } = useTranslation();
  const [floor, setFloor] = useState<string | null>(null);
  const [picked, setPicked] = useState<FloorTable | null>(null);
  const [editing, setEditing] = useState<FloorTable | "new" | null>(null);
  const shown = floor !== null && state.floors.includes(floor) ? floor : (state.floors[0] ?? MAIN_FLOOR);
  const rows = planRows(state.tables.filter((table) => table.floor === shown));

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
    <section aria-label={t("restaurant.tabs.floor")} className="wn-floor">
      {state.floors.length > 1 || mayEdit ? (
        <Toolbar>
          {state.floors.length > 1 ? (
            <Tabs
              label={t("restaurant.floors")}
              idPrefix="wn-floor-"
              tabs={state.floors.map((name) => ({ id: name, label: floorText(name, t("restaurant.mainFloor")) }))}
              selected={shown}
              onSelect={setFloor}
            />
          ) : null}
          {mayEdit ? (
            <Actions>
              <Button variant="primary" data-action="add-table" onClick={() => setEditing("new")}>
                {t("restaurant.addTable")}
              </Button>
            </Actions>
          ) : null}
        </Toolbar>
      ) : null}
      {picked ? (
        <Notice>
          <p>{t("restaurant.pickTarget", { table: picked.name })}</p>
          <Button variant="quiet" onClick={() => setPicked(null)}>
            {t("restaurant.keepInPlace")}
          </Button>
        </Notice>
      ) : null}
      {rows.length === 0 ? <Notice>{t("restaurant.noTables")}</Notice> : null}
      {/* One list of the floor's tables; each row of it only lays them out. */}
      <div className="wn-floor-plan" role="list" aria-label={floorText(shown, t("restaurant.mainFloor"))}>
        {rows.map((row) => (
          <div key={row[0]!.uid} className="wn-floor-row" role="none">
            {row.map((table) => (
              <TableCard
                key={table.uid}
                table={table}
                busy={state.busy}
                picked={picked?.uid === table.uid}
                onChoose={() => void choose(table)}
                {...(table.order ? { onPick: () => setPicked(picked?.uid === table.uid ? null : table) } : {})}
                {...(mayEdit ? { onEdit: () => setEditing(table) } : {})}
              />
            ))}
          </div>
        ))}
      </div>
      {editing ? <TableEditor controller={controller} table={editing === "new" ? null : editing} floor={shown} onClose={() => setEditing(null)} /> : null}
    </section>
  );
}
