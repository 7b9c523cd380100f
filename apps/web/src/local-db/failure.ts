// Tells a failed read or write that means the database itself is unusable
// (tables gone, driver broken) from an ordinary failure, and says so to the user.
export type ReplicaFailure =
  | { kind: "lost"; table: string; raw: string }
  | { kind: "driver"; table: null; raw: string };

const LOST = /no such table:\s*["'`[]?([^"'`\]\s]+)/;

const DRIVER_SIGNS = [
  /SQLITE_[A-Z_]+/,
  /sqlite3 result code/,
  /replica worker/,
  /database is not open/,
  /connection is not open/,
  /file is not a database/,
  /disk image is malformed/,
];

export function classifyReplicaFailure(error: unknown): ReplicaFailure | null {
  const raw = error instanceof Error ? error.message : String(error);
  const lost = LOST.exec(raw);
  if (lost) return { kind: "lost", table: lost[1] as string, raw };
  if (DRIVER_SIGNS.some((sign) => sign.test(raw))) return { kind: "driver", table: null, raw };
  return null;
}

const TEXTS = {
  lost: {
    ar: "بيانات المتجر على هذا الجهاز يُعاد بناؤها… ستظهر خلال لحظات.",
    en: "This device's copy of the shop's data is being rebuilt… it will appear in a moment.",
  },
  driver: {
    ar: "تعذّرت قراءة بيانات المتجر من هذا الجهاز. أعد المحاولة.",
    en: "The shop's data could not be read from this device. Please try again.",
  },
} as const;

/** A failure of the shop database as the user sees it: Arabic message, English beside it. */
export class ReplicaUnavailableError extends Error {
  readonly messageEn: string;
  constructor(readonly failure: ReplicaFailure) {
    super(TEXTS[failure.kind].ar);
    this.name = "ReplicaUnavailableError";
    this.messageEn = TEXTS[failure.kind].en;
  }
}
