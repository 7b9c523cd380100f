// The roster screen's reads and writes: the week of each branch in the "staff.roster" document.
import { liveBranches, type BranchChoice } from "../../app/shop/branches";
import { readStoreSettings, writeStoreSettings } from "../../receipts/store-settings";
import { listStaffMembers, type StaffMemberRow, type WriteScope } from "../members/staff-members";
import { EMPTY_ROSTER, MAX_ENTRIES, ROSTER_KEY, readRoster, validEntry, writeRoster, type RosterDocument, type RosterEntry } from "./roster-document";

export interface RosterView {
  /** null when the stored document is malformed: it is shown as such and a save replaces it. */
  readonly roster: RosterDocument | null;
  readonly members: readonly StaffMemberRow[];
  readonly branches: readonly BranchChoice[];
}

export type RosterSaveResult = { readonly ok: true } | { readonly ok: false; readonly reason: "entries" | "staff" };

export interface RosterController {
  load(): Promise<RosterView>;
  /** Replaces one branch's week, leaving the others as stored. */
  saveWeek(branchUid: string, entries: readonly RosterEntry[]): Promise<RosterSaveResult>;
}

export function createRosterController(scope: WriteScope & { mainBranch: BranchChoice; afterWrite: () => void }): RosterController {
  const { db, tenantId } = scope;
  const stored = async () => readRoster((await readStoreSettings(db, tenantId)).get(ROSTER_KEY));
  return {
    async load() {
      const [roster, members, branches] = await Promise.all([stored(), listStaffMembers(db, tenantId), liveBranches(db, tenantId)]);
      return { roster, members, branches: branches.length > 0 ? branches : [scope.mainBranch] };
    },
    async saveWeek(branchUid, entries) {
      scope.guard.require("editRoster");
      if (entries.length > MAX_ENTRIES || !entries.every(validEntry)) return { ok: false, reason: "entries" };
      const staff = new Set((await listStaffMembers(db, tenantId)).map((m) => m.uid));
      if (!entries.every((e) => staff.has(e.staffUid))) return { ok: false, reason: "staff" };
      const current = (await stored()) ?? EMPTY_ROSTER;
      const now = scope.now();
      const next: RosterDocument = {
        version: 1,
        branches: { ...current.branches, [branchUid]: [...entries] },
        saved: { ...current.saved, [branchUid]: now },
      };
      await writeStoreSettings(db, [[ROSTER_KEY, writeRoster(next)]], { tenantId, now, newUid: scope.newUid });
      scope.afterWrite();
      return { ok: true };
    },
  };
}
