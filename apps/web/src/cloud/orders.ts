// The online orders area of the cloud API, loaded on first use.
import { z } from "zod";
import type { RequestCore } from "./core";

const answer = z.unknown();

/** An order uid as one path segment: whatever it holds, it cannot reach another route. */
const orderPath = (orderUid: string, action: string): string => `/api/orders/${encodeURIComponent(orderUid)}/${action}`;

export function createOrdersArea(core: RequestCore) {
  return {
    /** Tells the cloud which invoice of this till settled the order. */
    sold: (orderUid: string, body: { invoiceUid: string }, signal?: AbortSignal) =>
      core.request({ method: "POST", path: orderPath(orderUid, "sold"), body, auth: true, schema: answer, signal }),
  };
}
