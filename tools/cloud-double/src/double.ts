import { FaultScript } from "./faults.js";
import { digest, randomToken } from "./secrets.js";
import { SyncControls } from "./sync-controls.js";
import { signToken } from "./tokens.js";
import { saveWorld, type Tenant, type World } from "./world.js";

export const ACCESS_SECONDS = 900;
export const REFRESH_SECONDS = 30 * 24 * 3600;

export interface LoggedRequest {
  at: string;
  method: string;
  path: string;
  headers: Record<string, string>;
  body: unknown;
  status: number | null;
}

// What the HTTP side asks of the realtime channel once it is attached.
export interface Realtime {
  // A shop's log grew: tell its other devices.
  announce(tenantUid: string, fromDevice: string, latestVersion: number): void;
  // A device was revoked: it may not stay connected.
  dropDevice(tenantUid: string, deviceUid: string): void;
  dropAll(): void;
}

export interface Grant {
  sub: string;
  ten?: string;
  dev?: string;
  rol: string;
}

/** Who the stand-in cannot be reached by: everyone, the LAN hub alone, or the tills alone. */
export type Outage = "everyone" | "hub" | "tills";

// The LAN hub's cloud client names itself so; every other caller is a till.
const HUB_AGENT = "wendrilo-lan-hub";

export interface CloudTokens {
  accessToken: string;
  refreshToken: string;
  expiresIn: number;
}

// The running stand-in's state: the world it models and the knobs that tests turn.
export class Double {
  world: World;
  faults = new FaultScript();
  sync = new SyncControls();
  requests: LoggedRequest[] = [];
  outage: Outage | null = null;
  /** Lifetime of the access tokens that sign-in and refresh issue. */
  accessSeconds = ACCESS_SECONDS;
  // Update packages served under /downloads/<name>, kept out of the saved world.
  downloads = new Map<string, Buffer>();
  realtime: Realtime = { announce() {}, dropDevice() {}, dropAll() {} };

  constructor(
    world: World,
    private readonly stateFile: string | null,
  ) {
    this.world = world;
  }

  get secret(): Buffer {
    return Buffer.from(this.world.secret, "hex");
  }

  save(): void {
    if (this.stateFile) saveWorld(this.stateFile, this.world);
  }

  tenant(uid: unknown): Tenant | undefined {
    return this.world.tenants.find((tenant) => tenant.uid === uid);
  }

  isRevoked(tenantUid: unknown, deviceUid: unknown): boolean {
    return typeof deviceUid === "string" && (this.tenant(tenantUid)?.revokedDevices.includes(deviceUid) ?? false);
  }

  /** Whether a request with this user agent finds the stand-in out. */
  downFor(userAgent: string | undefined): boolean {
    if (this.outage === null || this.outage === "everyone") return this.outage !== null;
    const hub = userAgent?.startsWith(HUB_AGENT) ?? false;
    return this.outage === "hub" ? hub : !hub;
  }

  accessToken(grant: Grant, lifetimeSeconds = this.accessSeconds): string {
    const now = Math.floor(Date.now() / 1000);
    return signToken(this.secret, { ...grant, iat: now, exp: now + lifetimeSeconds });
  }

  issueTokens(grant: Grant): CloudTokens {
    const refreshToken = randomToken();
    this.world.refreshGrants[digest(refreshToken)] = { ...grant, expiresAt: Date.now() + REFRESH_SECONDS * 1000 };
    return { accessToken: this.accessToken(grant), refreshToken, expiresIn: this.accessSeconds };
  }
}
