import { z } from "zod";
import { uid } from "./common";

// Branches, devices and staff of the shop, as the shop's synced rows hold them.
export const branchSchema = z.object({
  uid,
  nameAr: z.string(),
  nameEn: z.string(),
  code: z.string(),
  status: z.enum(["active", "archived"]),
});
export const branchListSchema = z.object({ branches: z.array(branchSchema) });
export const deviceSchema = z.object({ uid, name: z.string(), branchUid: z.string().nullable(), revoked: z.boolean() });
export const deviceListSchema = z.object({ devices: z.array(deviceSchema) });
export const branchStaffSchema = z.object({ staffUid: uid, name: z.string(), role: z.string(), branchUids: z.array(uid) });
export const branchStaffListSchema = z.object({ staff: z.array(branchStaffSchema) });
export const assignmentSchema = z.object({ branchUid: uid, staffUid: uid, assigned: z.boolean() });
export const anomalySchema = z.object({ kind: z.string(), branchUid: z.string().nullable(), detail: z.string() });
export const anomalyListSchema = z.object({ anomalies: z.array(anomalySchema) });
