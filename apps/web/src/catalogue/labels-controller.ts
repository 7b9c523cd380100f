// The labels tab outside React: the chosen products and counts, printed as shelf labels on the receipt printer.
import { logWarning } from "../common/log";
import type { Currency } from "../common/money";
import { observableState } from "../common/observable-state";
import { printSlip, type SlipPrintScope } from "../receipts/slip-printer";
import type { ShopRepository } from "../local-db/repository/shop-repository";
import { createProductChooser, type ChosenLine } from "./product-chooser";
import { labelCount, layoutShelfLabels, MAX_LABELS } from "./shelf-labels";

export type LabelsMessage = "printed" | "failed" | "none" | "tooMany";

export interface LabelsDeps {
  readonly repo: Pick<ShopRepository, "searchProducts" | "listProductUnits">;
  readonly printing: () => Promise<SlipPrintScope>;
  readonly currency: Currency;
  readonly locale: string;
  readonly title: string;
  /** The name a label carries, in the shop's product language. */
  readonly nameOf: (line: ChosenLine) => string;
}

export function createLabelsController(deps: LabelsDeps) {
  const chooser = createProductChooser(deps.repo);
  const state = observableState<{ busy: boolean; message: LabelsMessage | null }>({ busy: false, message: null });

  async function print(): Promise<LabelsMessage> {
    if (state.get().busy) return "failed";
    const labels = chooser.getState().lines.map((line) => ({
      name: deps.nameOf(line),
      price: line.price,
      barcode: line.barcode,
      count: Math.trunc(line.count),
    }));
    const count = labelCount(labels);
    const early: LabelsMessage | null = count < 1 ? "none" : count > MAX_LABELS ? "tooMany" : null;
    if (early) {
      state.set({ message: early });
      return early;
    }
    state.set({ busy: true, message: null });
    let message: LabelsMessage = "printed";
    try {
      await printSlip(await deps.printing(), {
        title: deps.title,
        locale: deps.locale,
        layout: (profile) => layoutShelfLabels(labels, deps.currency, deps.locale, profile),
      });
    } catch (error) {
      logWarning("the shelf labels did not print", error);
      message = "failed";
    }
    state.set({ busy: false, message });
    return message;
  }

  return {
    chooser,
    getState: () => state.get(),
    subscribe: state.subscribe,
    dispose() {
      chooser.dispose();
      state.dispose();
    },
    print,
  };
}

export type LabelsController = ReturnType<typeof createLabelsController>;
