import { z } from "zod";
import { instant, uid } from "./common";

export { okSchema } from "./common";

// Messaging apps linked to the shop's owner (a code typed in the app links it).
export const linkCodeSchema = z.object({ code: z.string().min(4), channel: z.string(), expiresAt: instant });
export const channelLinkSchema = z.object({ uid, channel: z.string(), handle: z.string(), linkedAt: instant });
export const channelLinkListSchema = z.object({ links: z.array(channelLinkSchema) });
