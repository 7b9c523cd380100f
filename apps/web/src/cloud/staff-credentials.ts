// Setting a staff member's sign-in secret: online only, and with the staff session of the person doing it.
import { z } from "zod";
import type { RequestCore } from "./core";

export interface StaffCredentialChange {
  staffUid: string;
  method: "pin" | "password";
  secret: string;
}

const answer = z.unknown();

/** `staffSession` is the attestation of the staff member making the change, sent instead of the signed-in one. */
export function setStaffCredentials(
  core: RequestCore,
  change: StaffCredentialChange,
  options: { staffSession?: string | null; signal?: AbortSignal } = {},
): Promise<unknown> {
  return core.request({
    method: "PUT",
    path: "/api/staff-auth/credentials",
    body: change,
    auth: true,
    schema: answer,
    signal: options.signal,
    staffSession: options.staffSession,
  });
}
