// The printer profiles known to this run, by id, in the order they were registered.
import { BUILT_IN_PROFILES, type PrinterProfile } from "./printer-profile";

const freezeCopy = <T extends object>(value: T | null): T | null => (value ? Object.freeze({ ...value }) : null);

const freezeProfile = (profile: PrinterProfile): PrinterProfile =>
  Object.freeze({
    ...profile,
    raster: freezeCopy(profile.raster),
    cutter: freezeCopy(profile.cutter),
    drawer: freezeCopy(profile.drawer),
  });

export class ProfileRegistry {
  private readonly byId = new Map<string, PrinterProfile>();

  /** Registers a frozen copy of the profile; an id may be registered once. */
  register(profile: PrinterProfile): PrinterProfile {
    if (this.byId.has(profile.id)) throw new RangeError(`printer profile "${profile.id}" is already registered`);
    const frozen = freezeProfile(profile);
    this.byId.set(profile.id, frozen);
    return frozen;
  }

  get(id: string): PrinterProfile | undefined {
    return this.byId.get(id);
  }

  list(): PrinterProfile[] {
    return [...this.byId.values()];
  }
}

/** A registry holding the built-in profiles, made once at start and passed to whoever needs it. */
export function createProfileRegistry(): ProfileRegistry {
  const registry = new ProfileRegistry();
  for (const profile of BUILT_IN_PROFILES) registry.register(profile);
  return registry;
}
