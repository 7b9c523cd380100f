import type { z } from "zod";
import { refuse, type Context, type Handler } from "../http.js";

// A control handler whose body is checked first; a bad body is refused with the schema's words.
export function parsed<T extends z.ZodType>(schema: T, handler: (input: z.infer<T>, ctx: Context) => ReturnType<Handler>): Handler {
  return (ctx) => {
    const result = schema.safeParse(ctx.body ?? {});
    if (!result.success) return refuse(400, "invalid_control_request", { issues: result.error.issues.map((i) => i.message) });
    return handler(result.data, ctx);
  };
}
