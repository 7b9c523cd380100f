// The LAN commands' answers, read at the edge: a shape the program never writes is refused
// with a LanAnswerError naming the command, before any panel or the sync route sees it.
import { z } from "zod";

const port = z.number().int().min(0).max(65535);
const count = z.number().int().min(0);

const refusalFields = {
  code: z.string(),
  hubName: z.string().nullish(),
  ar: z.string(),
  en: z.string(),
};
const refused = z.object({ kind: z.literal("refused"), ...refusalFields });

const pairedHub = z.object({
  host: z.string(),
  port,
  fingerprint: z.string(),
  pinDigits: z.string(),
  hubName: z.string(),
  deviceUid: z.string(),
  pairedAt: z.number().int(),
});

const settingsView = z.object({
  enabled: z.boolean(),
  bind: z.string().nullable(),
  listening: z.boolean(),
  startError: z.string().nullable(),
  interfaces: z.array(z.object({ name: z.string(), address: z.string() })),
  hubName: z.string(),
  defaultPort: port,
  port: port.nullable(),
  fingerprint: z.string().nullable(),
  pinDigits: z.string().nullable(),
  pairingOpen: z.boolean(),
  paired: z.array(z.object({ deviceUid: z.string(), pairedAt: z.number().int() })),
});

const schemas = {
  wendrilo_lan_hub_settings: settingsView,
  wendrilo_lan_hub_configure: z.discriminatedUnion("kind", [
    z.object({ kind: z.literal("applied"), view: settingsView }),
    z.object({ kind: z.literal("refused"), code: z.string(), ar: z.string(), en: z.string() }),
  ]),
  wendrilo_lan_pairing_open: z
    .object({ code: z.string(), expiresInSeconds: z.number().min(0), fingerprint: z.string(), pinDigits: z.string(), hubName: z.string() })
    .nullable(),
  wendrilo_lan_pairing_revoke: count,
  wendrilo_lan_probe: z.discriminatedUnion("kind", [
    z.object({ kind: z.literal("probed"), fingerprint: z.string(), pinDigits: z.string() }),
    refused,
  ]),
  wendrilo_lan_pair: z.discriminatedUnion("kind", [z.object({ kind: z.literal("paired"), hub: pairedHub }), refused]),
  wendrilo_lan_fetch: z.discriminatedUnion("kind", [
    z.object({
      kind: z.literal("response"),
      status: z.number().int().min(100).max(999),
      contentType: z.string().nullable(),
      body: z.string(),
      pairingForgotten: z.boolean(),
    }),
    refused,
  ]),
  wendrilo_lan_paired: z.array(pairedHub),
  wendrilo_lan_unpair: z.boolean(),
  wendrilo_lan_status: z
    .object({
      port,
      cloudReachable: z.boolean(),
      deviceUid: z.string(),
      buffer: z.object({ pending: count, deadLettered: count }),
      bind: z.string(),
    })
    .nullable(),
} as const;

export type LanCommand = keyof typeof schemas;
export type LanAnswer<C extends LanCommand> = z.infer<(typeof schemas)[C]>;

export type HubSettingsView = LanAnswer<"wendrilo_lan_hub_settings">;
export type ConfigureOutcome = LanAnswer<"wendrilo_lan_hub_configure">;
export type PairingWindow = NonNullable<LanAnswer<"wendrilo_lan_pairing_open">>;
export type ProbeOutcome = LanAnswer<"wendrilo_lan_probe">;
export type PairOutcome = LanAnswer<"wendrilo_lan_pair">;
export type FetchOutcome = LanAnswer<"wendrilo_lan_fetch">;
export type PairedHub = z.infer<typeof pairedHub>;
export type HubStatus = NonNullable<LanAnswer<"wendrilo_lan_status">>;
/** A refusal as the LAN commands write it: a stable code and its two ready texts. */
export type LanRefusal = Extract<ProbeOutcome, { kind: "refused" }> | Extract<ConfigureOutcome, { kind: "refused" }>;

export class LanAnswerError extends Error {
  override readonly name = "LanAnswerError";
  constructor(
    readonly command: LanCommand,
    detail: string,
  ) {
    super(`${command} answered a shape this page cannot read: ${detail}`);
  }
}

export function readLanAnswer<C extends LanCommand>(command: C, answer: unknown): LanAnswer<C> {
  const parsed = schemas[command].safeParse(answer);
  if (!parsed.success) throw new LanAnswerError(command, parsed.error.issues[0]?.message ?? "invalid");
  return parsed.data as LanAnswer<C>;
}
