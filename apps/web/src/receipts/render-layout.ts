// Turns a laid-out receipt into the printer's bytes.
import { EscPosBuilder, type Alignment } from "../sales/printer/escpos-builder";
import type { PrinterProfile } from "../sales/printer/printer-profile";
import type { ReceiptLayout } from "./receipt-layout";

interface PrinterState {
  readonly align: Alignment;
  readonly bold: boolean;
  readonly scale: number;
}

const trimEnd = (text: string): string => text.replace(/ +$/, "");

/** Bytes of the layout; only the changes of alignment, bold and size are sent. */
export function renderLayout(layout: ReceiptLayout, profile: PrinterProfile): Uint8Array {
  let builder = EscPosBuilder.create(profile, { direction: layout.direction, order: "grid" });
  // As the printer stands after its initialisation.
  let state: PrinterState = { align: "left", bold: false, scale: 1 };
  const want = (next: PrinterState): void => {
    if (next.align !== state.align) builder = builder.align(next.align);
    if (next.bold !== state.bold) builder = builder.bold(next.bold);
    if (next.scale !== state.scale) builder = builder.size(next.scale);
    state = next;
  };
  for (const element of layout.elements) {
    switch (element.kind) {
      case "text": {
        // The spaces the layout put in place the text; the element's align is only a hint.
        want({ align: "left", bold: element.bold, scale: element.scale });
        if (element.cells) {
          const cells = [...element.cells];
          while (cells.length > 0 && (cells[cells.length - 1] as string).trim() === "") cells.pop();
          if (cells.length > 0) cells[cells.length - 1] = trimEnd(cells[cells.length - 1] as string);
          builder = builder.lineCells(cells);
        } else {
          builder = builder.line(trimEnd(element.text));
        }
        break;
      }
      case "qr":
        want({ ...state, align: "center" });
        builder = builder.qr(element.data, {
          moduleSize: element.moduleSize ?? (profile.paperWidthMm === 58 ? 4 : 6),
          errorCorrection: "M",
        });
        break;
      case "barcode":
        want({ ...state, align: "center" });
        builder = builder.barcode(element.data);
        break;
      case "feed":
        builder = builder.feed(element.lines);
        break;
      case "cut":
        builder = builder.cut(profile.cutter?.mode ?? null);
        break;
      case "drawer":
        builder = builder.drawer(profile.drawer?.pin ?? null);
        break;
    }
  }
  return builder.build();
}
