// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AssistantController } from "../../assistant/assistant-controller";
import { arabicWhole } from "../../i18n/arabic-whole";
import { createLanguageController } from "../../i18n/language-controller";
import { LanguageProvider } from "../../i18n/language-provider";
import { AssistantView } from "./assistant-view";

afterEach(cleanup);

function show(speechScope: object) {
  const controller: AssistantController = {
    ask: vi.fn(async () => ({ source: "till" as const, answer: { form: "sales" as const, window: "today" as const, sales: 11500, invoiceCount: 1 }, tab: "overview" as const })),
  };
  const languages = createLanguageController({ store: null, root: { lang: "", dir: "" }, load: async () => ({}), arabic: arabicWhole() });
  render(
    <LanguageProvider controller={languages}>
      <AssistantView controller={controller} currency="SAR" speechScope={speechScope} />
    </LanguageProvider>,
  );
  return controller;
}

describe("the assistant screen", () => {
  it.each([
    ["no speech recognition", 0, {}],
    ["a speech recognition object", 1, { webkitSpeechRecognition: class {} }],
  ])("with %s shows %i microphone buttons", (_, buttons, scope) => {
    show(scope);
    expect(screen.getAllByRole("button")).toHaveLength(1 + buttons);
  });

  it("asks the typed question on Enter and shows the answer with its figures and report link", async () => {
    const controller = show({});
    const box = screen.getByRole("textbox");
    fireEvent.change(box, { target: { value: "كم مبيعات اليوم" } });
    fireEvent.submit(box.closest("form")!);
    expect(await screen.findByText(/115\.00/)).toBeTruthy();
    expect(controller.ask).toHaveBeenCalledWith("كم مبيعات اليوم", "ar");
    expect(screen.getAllByRole("button")).toHaveLength(2);
  });
});
