import { z } from "zod";

// The certified seller, as it comes down with the stamp key; checked before any invoice names it.
export const supplierSchema = z.object({
  registrationName: z.string().min(1).max(1000),
  vatNumber: z.string().regex(/^3\d{13}3$/),
  identification: z.object({ schemeId: z.string().min(1).max(8), id: z.string().min(1).max(64) }).optional(),
  address: z.object({
    streetName: z.string().max(1000),
    buildingNumber: z.string().max(64),
    plotIdentification: z.string().max(64).optional(),
    citySubdivisionName: z.string().max(1000),
    cityName: z.string().max(1000),
    postalZone: z.string().max(64),
    countrySubentity: z.string().max(1000).optional(),
    countryCode: z.string().length(2),
  }),
});

export type Supplier = z.infer<typeof supplierSchema>;
