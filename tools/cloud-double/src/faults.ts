import { z } from "zod";

// Scripted misbehaviour for the next N requests to one path, so tests can play
// a refusal, a slow answer, a dropped connection or a garbled body exactly once.
// `skip` lets that many matching requests through first; `dropAfter` lets the
// route do its work (a push is stored) and then drops the connection unanswered;
// `reset` drops it with a TCP reset rather than an orderly close.
export const faultSchema = z.object({
  path: z.string().startsWith("/"),
  method: z.string().toUpperCase().optional(),
  times: z.number().int().positive().default(1),
  status: z.number().int().min(100).max(599).optional(),
  body: z.unknown().optional(),
  text: z.string().optional(),
  delayMs: z.number().int().min(0).max(60_000).default(0),
  drop: z.boolean().default(false),
  dropAfter: z.boolean().default(false),
  reset: z.boolean().default(false),
  skip: z.number().int().min(0).default(0),
});

export type Fault = z.infer<typeof faultSchema>;

export class FaultScript {
  #faults: Fault[] = [];

  add(fault: Fault): void {
    this.#faults.push({ ...fault });
  }

  clear(): void {
    this.#faults = [];
  }

  // The first fault that matches, used up by this request.
  take(method: string, path: string): Fault | null {
    const index = this.#faults.findIndex((f) => f.path === path && (f.method === undefined || f.method === method));
    if (index < 0) return null;
    const fault = this.#faults[index]!;
    if (fault.skip > 0) {
      fault.skip -= 1;
      return null;
    }
    fault.times -= 1;
    if (fault.times <= 0) this.#faults.splice(index, 1);
    return fault;
  }
}
