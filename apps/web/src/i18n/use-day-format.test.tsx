// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { DateInput } from "@wendrilo/ui";
import { arabicWhole } from "./arabic-whole";
import { createLanguageController } from "./language-controller";
import { LanguageProvider } from "./language-provider";
import { useDayFormat } from "./use-day-format";

afterEach(cleanup);

function show(start: string, max?: string) {
  const picked: string[] = [];
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
  function Field() {
    const [day, setDay] = useState(start);
    const format = useDayFormat();
    return (
      <label>
        اليوم
        <DateInput name="day" format={format} value={day} max={max} onChange={(next) => (picked.push(next), setDay(next))} />
      </label>
    );
  }
  render(
    <LanguageProvider controller={languages}>
      <Field />
    </LanguageProvider>,
  );
  return { picked, field: screen.getByLabelText("اليوم") as HTMLInputElement, languages };
}

describe("a day typed on the screen", () => {
  it("shows and takes day/month/year on an Arabic screen, left to right, and month/day/year in English", async () => {
    const { picked, field, languages } = show("2026-12-16");
    expect([field.value, field.dir, field.placeholder]).toEqual(["16/12/2026", "ltr", "\u2068يوم\u2069/\u2068شهر\u2069/\u2068سنة\u2069"]);
    fireEvent.change(field, { target: { value: "١/٥/٢٠٢٦" } });
    expect(picked).toEqual(["2026-05-01"]);
    await act(() => languages.setProductLanguage("en"));
    expect(field.value).toBe("05/01/2026");
  });

  it("passes on no half-typed, impossible or out-of-range day, and says the field is wrong", () => {
    const { picked, field } = show("", "2026-06-30");
    for (const text of ["16/12", "31/02/2026", "1/7/2026", "12/2026/16", "1".repeat(5_000)]) {
      fireEvent.change(field, { target: { value: text } });
      expect(field.getAttribute("aria-invalid")).toBe("true");
    }
    expect(picked).toEqual([]);
    fireEvent.change(field, { target: { value: "2026-06-30" } });
    fireEvent.change(field, { target: { value: "" } });
    expect(picked).toEqual(["2026-06-30", ""]);
    expect(field.getAttribute("aria-invalid")).toBeNull();
  });
});
