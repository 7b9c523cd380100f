// The tills on the other end of a pairing: the hub knows them by identifier only, so each is named by its end.
import type { KnownDeviceNames } from "../../../app/device-label";

export const OTHER_TILLS: KnownDeviceNames = { thisDevice: "", names: new Map<string, string>() };
