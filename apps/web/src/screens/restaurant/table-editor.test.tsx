// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RestaurantController } from "../../restaurant/restaurant-controller";
import type { FloorTable } from "../../restaurant/repository/tables";
import { restaurantTexts } from "./restaurant-texts-testing";
import { TableEditor } from "./table-editor";

afterEach(cleanup);

const TABLE: FloorTable = { uid: "t1", name: "T1", capacity: 4, status: "available", floor: "main", posX: 0, posY: 0, shape: "square", order: null };

async function edit(language: "ar" | "en", table: FloorTable | null, typed?: string) {
  const i18n = await restaurantTexts(language);
  const saveTable = vi.fn(async () => ({ kind: "done" }));
  const controller = { saveTable, archiveTable: vi.fn() } as unknown as RestaurantController;
  render(<I18nextProvider i18n={i18n}><TableEditor controller={controller} table={table} floor="main" onClose={() => undefined} /></I18nextProvider>);
  if (table === null) fireEvent.change(screen.getAllByRole("textbox")[0]!, { target: { value: "T9" } });
  const field = screen.getByLabelText(i18n.t("restaurant.fields.floor")) as HTMLInputElement;
  const shown = field.value;
  if (typed !== undefined) fireEvent.change(field, { target: { value: typed } });
  fireEvent.click(screen.getByText(i18n.t("restaurant.save")));
  await waitFor(() => expect(saveTable).toHaveBeenCalled());
  return { shown, saved: (saveTable.mock.calls[0] as unknown as [{ floor: string }])[0].floor, mainText: i18n.t("restaurant.mainFloor") };
}

describe("the default floor in the table editor", () => {
  it.each(["ar", "en"] as const)("reads and saves as the main floor in %s, never its stored name", async (language) => {
    const { shown, saved, mainText } = await edit(language, TABLE);
    expect(shown).toBe(mainText);
    expect(shown).not.toBe("main");
    expect(saved).toBe("main");
  });

  it.each<[string, string, string]>([
    ["a floor of the shop's own naming", "Terrace", "Terrace"],
    ["an emptied field", "  ", "main"],
    ["the main floor's name with spaces", " Main ", "main"],
  ])("a new table on %s", async (_, typed, floor) => {
    expect((await edit("en", null, typed)).saved).toBe(floor);
  });
});
