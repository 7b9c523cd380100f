import { z } from "zod";

// The shop's data as CSV: a manifest of data sets, then each set as text.
export const exportManifestSchema = z.object({
  version: z.number().int().nonnegative(),
  datasets: z.array(z.object({ key: z.string().min(1), rows: z.number().int().nonnegative() })),
});
export const exportCsvSchema = z.string();
