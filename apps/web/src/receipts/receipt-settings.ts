// The shop's receipt settings, shared by every till through its store_settings rows.

export type Paper = "58" | "80" | "A4";

export interface ReceiptSettings {
  readonly header: string;
  readonly footer: string;
  readonly paper: Paper;
  readonly autoPrint: boolean;
  readonly openDrawer: boolean;
}

export const RECEIPT_SETTING_KEYS = {
  header: "receipt.header",
  footer: "receipt.footer",
  paper: "receipt.paper",
  autoPrint: "receipt.auto_print",
  openDrawer: "receipt.open_drawer",
} as const satisfies Record<keyof ReceiptSettings, string>;

export const RECEIPT_DEFAULTS: ReceiptSettings = Object.freeze({
  header: "",
  footer: "",
  paper: "80",
  autoPrint: false,
  openDrawer: true,
});

const PAPER_WIDTH_MM: Readonly<Record<Paper, number>> = { "58": 58, "80": 80, A4: 210 };

export const PAPERS: readonly Paper[] = ["58", "80", "A4"];

export const isPaper = (value: unknown): value is Paper => typeof value === "string" && (PAPERS as readonly string[]).includes(value);

/** A4 prints the 80 mm job: only 58 mm changes the layout. */
export const paperWidthMm = (paper: Paper): number => PAPER_WIDTH_MM[paper];

/** Absent: the default; "1" or "true" in any case: on; anything else: off. */
export function readSwitch(value: string | undefined, fallback: boolean): boolean {
  if (value === undefined) return fallback;
  return value === "1" || value.toLowerCase() === "true";
}

export function readReceiptSettings(values: ReadonlyMap<string, string>): ReceiptSettings {
  const paper = values.get(RECEIPT_SETTING_KEYS.paper);
  return {
    header: values.get(RECEIPT_SETTING_KEYS.header) ?? RECEIPT_DEFAULTS.header,
    footer: values.get(RECEIPT_SETTING_KEYS.footer) ?? RECEIPT_DEFAULTS.footer,
    paper: isPaper(paper) ? paper : RECEIPT_DEFAULTS.paper,
    autoPrint: readSwitch(values.get(RECEIPT_SETTING_KEYS.autoPrint), RECEIPT_DEFAULTS.autoPrint),
    openDrawer: readSwitch(values.get(RECEIPT_SETTING_KEYS.openDrawer), RECEIPT_DEFAULTS.openDrawer),
  };
}

/** Each setting as its stored text. */
export function receiptSettingValues(settings: ReceiptSettings): [key: string, value: string][] {
  return [
    [RECEIPT_SETTING_KEYS.header, settings.header],
    [RECEIPT_SETTING_KEYS.footer, settings.footer],
    [RECEIPT_SETTING_KEYS.paper, settings.paper],
    [RECEIPT_SETTING_KEYS.autoPrint, settings.autoPrint ? "1" : "0"],
    [RECEIPT_SETTING_KEYS.openDrawer, settings.openDrawer ? "1" : "0"],
  ];
}
