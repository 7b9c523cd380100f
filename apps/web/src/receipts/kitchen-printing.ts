// Kitchen tickets at the restaurant: an order's lines split by kitchen station, each group printed
// on its station's printer or the device's kitchen printer.
import { readMeta } from "../local-db/meta";
import type { StatementDriver } from "../local-db/statement-driver";
import type { DesktopPrinter } from "../platform/desktop/printer";
import { GENERIC_58, GENERIC_80 } from "../sales/printer/printer-profile";
import { layoutKitchenTicket, type KitchenTicket, type KitchenTicketLine } from "./kitchen-ticket";
import { renderLayout } from "./render-layout";
import { writePrinterChoice } from "./printer-choice";

export type KitchenErrorCode = "RAW_PRINTING_UNSUPPORTED" | "NO_KITCHEN_PRINTER" | "PRINT_FAILED" | "NOTHING_TO_SEND";

export class KitchenError extends Error {
  override readonly name = "KitchenError";

  constructor(
    readonly code: KitchenErrorCode,
    message: string,
    readonly details: { readonly stationName?: string; readonly printedLines?: number; readonly cause?: unknown } = {},
  ) {
    super(message, details.cause === undefined ? undefined : { cause: details.cause });
  }
}

export type KitchenPaper = "58" | "80";

export interface KitchenStation {
  readonly uid: string;
  readonly name: string;
  readonly sortOrder: number;
}

export interface KitchenPrinterSettings {
  /** The device's kitchen printer. */
  readonly printer: string | null;
  readonly paper: KitchenPaper;
  /** Per station uid: its own printer and paper, when set. */
  readonly stations: ReadonlyMap<string, { readonly printer: string | null; readonly paper: KitchenPaper }>;
}

export interface KitchenOrderLine extends KitchenTicketLine {
  readonly id: string;
  /** The product's station, else its category's. */
  readonly stationUid: string | null;
}

export const kitchenPaperOf = (value: string | null): KitchenPaper => (value === "58" ? "58" : "80");

const stationKey = (uid: string, field: "printer" | "paper") => `kitchen.station.${uid}.${field}`;

/** The device's kitchen printer settings, from its meta table. */
export async function readKitchenPrinterSettings(
  db: Pick<StatementDriver, "get">,
  stationUids: readonly string[],
): Promise<KitchenPrinterSettings> {
  const stations = new Map<string, { printer: string | null; paper: KitchenPaper }>();
  for (const uid of stationUids) {
    stations.set(uid, { printer: await readMeta(db, stationKey(uid, "printer")), paper: kitchenPaperOf(await readMeta(db, stationKey(uid, "paper"))) });
  }
  return { printer: await readMeta(db, "kitchen.printer"), paper: kitchenPaperOf(await readMeta(db, "kitchen.paper")), stations };
}

/** Writes one kitchen setting of this device: trimmed, and an empty text removes it. */
export const writeKitchenSetting = (db: Pick<StatementDriver, "run">, key: string, value: string): Promise<void> =>
  writePrinterChoice(db, value, key);

export interface KitchenGroup {
  readonly station: KitchenStation | null;
  readonly lines: readonly KitchenOrderLine[];
}

/** Groups in the stations' order (sort order, name, uid); lines without a known station come last. */
export function groupByStation(lines: readonly KitchenOrderLine[], stations: readonly KitchenStation[]): KitchenGroup[] {
  const known = new Map(stations.map((station) => [station.uid, station]));
  const byStation = new Map<string, KitchenOrderLine[]>();
  const loose: KitchenOrderLine[] = [];
  for (const line of lines) {
    const station = line.stationUid === null ? undefined : known.get(line.stationUid);
    if (!station) loose.push(line);
    else byStation.set(station.uid, [...(byStation.get(station.uid) ?? []), line]);
  }
  const ordered = [...byStation.keys()]
    .map((uid) => known.get(uid) as KitchenStation)
    .sort((a, b) => a.sortOrder - b.sortOrder || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0) || (a.uid < b.uid ? -1 : 1));
  const groups: KitchenGroup[] = ordered.map((station) => ({ station, lines: byStation.get(station.uid) as KitchenOrderLine[] }));
  if (loose.length > 0) groups.push({ station: null, lines: loose });
  return groups;
}

export interface KitchenPrintRequest {
  readonly port: Pick<DesktopPrinter, "print"> | undefined;
  readonly rawPrinting: boolean;
  readonly settings: KitchenPrinterSettings;
  readonly stations: readonly KitchenStation[];
  readonly lines: readonly KitchenOrderLine[];
  /** The ticket without its lines and station: table, number, time, labels. */
  readonly ticket: Omit<KitchenTicket, "lines" | "stationName">;
}

export interface KitchenPrintOutcome {
  /** Ids of the lines whose ticket printed. */
  readonly printed: readonly string[];
  /** The first failure, as the order screen reports it; null when every ticket printed. */
  readonly failure: KitchenError | null;
  /** The code of every group that failed. */
  readonly failedCodes: readonly KitchenErrorCode[];
}

async function printGroup(request: KitchenPrintRequest, group: KitchenGroup): Promise<void> {
  const { port, settings } = request;
  if (!port || !request.rawPrinting) throw new KitchenError("RAW_PRINTING_UNSUPPORTED", "this host cannot print raw kitchen tickets");
  const own = group.station ? settings.stations.get(group.station.uid) : undefined;
  const ownPrinter = own?.printer?.trim() ? own : undefined;
  const printer = (ownPrinter?.printer ?? settings.printer ?? "").trim();
  if (printer === "") throw new KitchenError("NO_KITCHEN_PRINTER", "no kitchen printer is set on this device");
  const profile = (ownPrinter?.paper ?? settings.paper) === "58" ? GENERIC_58 : GENERIC_80;
  const ticket: KitchenTicket = { ...request.ticket, stationName: group.station?.name ?? null, lines: group.lines };
  const bytes = renderLayout(layoutKitchenTicket(ticket, profile), profile);
  try {
    await port.print(bytes, printer);
  } catch (cause) {
    throw new KitchenError("PRINT_FAILED", "the kitchen ticket did not print", { cause });
  }
}

/** Tries every group; a failure is reported after the others had their turn. */
export async function printKitchenTickets(request: KitchenPrintRequest): Promise<KitchenPrintOutcome> {
  if (request.lines.length === 0) {
    const failure = new KitchenError("NOTHING_TO_SEND", "there are no lines to send to the kitchen");
    return { printed: [], failure, failedCodes: [failure.code] };
  }
  const printed: string[] = [];
  const failures: { group: KitchenGroup; error: KitchenError }[] = [];
  for (const group of groupByStation(request.lines, request.stations)) {
    try {
      await printGroup(request, group);
      printed.push(...group.lines.map((line) => line.id));
    } catch (error) {
      const kitchenError = error instanceof KitchenError ? error : new KitchenError("PRINT_FAILED", String(error), { cause: error });
      failures.push({ group, error: kitchenError });
    }
  }
  const failedCodes = failures.map((failure) => failure.error.code);
  const first = failures[0];
  if (!first) return { printed, failure: null, failedCodes };
  const { group, error } = first;
  if (!group.station && printed.length === 0) return { printed, failure: error, failedCodes };
  return {
    printed,
    failedCodes,
    failure: new KitchenError(error.code, error.message, {
      ...(group.station ? { stationName: group.station.name } : {}),
      printedLines: printed.length,
      cause: error.details.cause,
    }),
  };
}

export interface KitchenOrder {
  readonly status: string;
  readonly lines: readonly (KitchenOrderLine & { readonly sentAt: string | null })[];
}

export interface KitchenSendScope extends Omit<KitchenPrintRequest, "lines"> {
  readonly loadOrder: (orderUid: string) => Promise<KitchenOrder | null>;
  /** Stamps the lines as sent to the kitchen at that time. */
  readonly markSent: (orderUid: string, lineIds: readonly string[], at: string) => Promise<void>;
  readonly now: () => string;
}

/** "send" prints the lines the kitchen has not had yet, "reprint" all of them. */
export async function sendToKitchen(scope: KitchenSendScope, orderUid: string, mode: "send" | "reprint"): Promise<KitchenPrintOutcome> {
  const order = await scope.loadOrder(orderUid);
  if (!order || order.status !== "open") throw new Error(`table order ${orderUid} is not open`);
  const lines = mode === "send" ? order.lines.filter((line) => line.sentAt === null) : order.lines;
  const outcome = await printKitchenTickets({ ...scope, lines });
  if (outcome.printed.length > 0) await scope.markSent(orderUid, outcome.printed, scope.now());
  if (outcome.failure) throw outcome.failure;
  return outcome;
}

const UNAVAILABLE: readonly KitchenErrorCode[] = ["NO_KITCHEN_PRINTER", "RAW_PRINTING_UNSUPPORTED"];

/**
 * Cancellation tickets for lines the kitchen already has. With no kitchen printer at all the order
 * change goes ahead and the answer names why no ticket came out; any other failure stops the change.
 */
export async function printCancellationTickets(request: KitchenPrintRequest): Promise<{ readonly unavailable: KitchenErrorCode | null }> {
  const outcome = await printKitchenTickets(request);
  if (!outcome.failure) return { unavailable: null };
  if (outcome.printed.length === 0 && outcome.failedCodes.every((code) => UNAVAILABLE.includes(code))) {
    return { unavailable: outcome.failure.code };
  }
  throw outcome.failure;
}
