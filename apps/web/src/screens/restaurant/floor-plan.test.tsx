// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RestaurantController, RestaurantState } from "../../restaurant/restaurant-controller";
import type { FloorTable, OrderSummary } from "../../restaurant/repository/tables";
import { FloorPlan } from "./floor-plan";
import { restaurantTexts } from "./restaurant-texts-testing";

afterEach(cleanup);

const order = (uid: string, status: OrderSummary["status"]): OrderSummary => ({ uid, tableUid: "", status, lineCount: 2, total: 5300, openedAt: "", waiter: null });
const table = (name: string, floor: string, order: OrderSummary | null, status: FloorTable["status"] = "available"): FloorTable => ({
  uid: name,
  name,
  capacity: 4,
  status,
  floor,
  posX: 0,
  posY: 0,
  shape: "square",
  order,
});
const TABLES = [
  table("T1", "main", null),
  table("T2", "main", order("o2", "open"), "occupied"),
  table("T3", "main", order("o3", "served"), "occupied"),
  table("T4", "main", null, "occupied"),
  table("Terrace 1", "terrace", null),
];
const STATE: RestaurantState = { status: "ready", tables: TABLES, floors: ["main", "terrace"], orders: [], selected: null, busy: false, message: null };

async function floor(language: "ar" | "en", mayEdit = false) {
  const i18n = await restaurantTexts(language);
  const controller = { openTable: vi.fn(async () => null), move: vi.fn(async () => null), merge: vi.fn(async () => null) };
  render(
    <I18nextProvider i18n={i18n}>
      <FloorPlan controller={controller as unknown as RestaurantController} state={STATE} mayEdit={mayEdit} onOpened={() => undefined} />
    </I18nextProvider>,
  );
  const tile = (name: string) => document.querySelector<HTMLButtonElement>(`button[data-table="${name}"]`)!;
  return { i18n, controller, tile };
}

describe("the floor plan", () => {
  it.each(["ar", "en"] as const)("shows each table's state as a badge and the default floor by its name, in %s", async (language) => {
    const { i18n, tile } = await floor(language);
    const badge = (name: string) => tile(name).querySelector(".wn-badge")?.textContent;
    expect([badge("T1"), badge("T2"), badge("T3"), badge("T4")]).toEqual(["free", "open", "waiting", "occupied"].map((state) => i18n.t(`restaurant.state.${state}`)));
    expect(tile("T1").querySelector("[data-order-summary]")).toBeNull();
    expect(tile("T2").querySelector("[data-order-summary]")?.textContent).toContain("53.00");
    const floors = screen.getAllByRole("tab").map((tab) => tab.textContent);
    expect(floors).toEqual([i18n.t("restaurant.mainFloor"), "terrace"]);
    expect(document.body.textContent).not.toMatch(/\bmain\b/);
  });

  it("moves an order to a free table and merges it into a busy one", async () => {
    const { controller, tile } = await floor("en");
    const pick = (name: string) => fireEvent.click(screen.getByRole("button", { name: `Move or merge ${name}'s order` }));
    pick("T2");
    expect(screen.getByRole("status").textContent).toContain("T2");
    fireEvent.click(tile("T1"));
    await waitFor(() => expect(controller.move).toHaveBeenCalledWith("o2", "T1", "T1"));
    pick("T2");
    fireEvent.click(tile("T3"));
    await waitFor(() => expect(controller.merge).toHaveBeenCalledWith("o3", ["o2"]));
    expect(controller.openTable).not.toHaveBeenCalled();
  });

  it("offers a table's editing only with the right", async () => {
    await floor("en", false);
    expect(screen.queryByRole("button", { name: "Add a table" })).toBeNull();
    expect(screen.queryByRole("button", { name: /^Edit table/ })).toBeNull();
    cleanup();
    await floor("en", true);
    expect(within(screen.getByRole("list")).getAllByRole("button", { name: /^Edit table/ })).toHaveLength(4);
  });
});
