// The branches screen's reads and writes over the shop database; each write tells sync afterwards.
import { listStaffMembers, saveStaffMember, type StaffMemberRow, type StaffSaveResult, type WriteScope } from "../members/staff-members";
import { STAFF_ROLES, type StaffRole } from "../roles";
import { archiveBranch, bindDevice, listBranches, restoreBranch, saveBranch, type BranchForm, type BranchResult, type BranchRow } from "./branches";
import { devicesInShopData, mergeDevices, type KnownDevice, type ListedDevice } from "./known-devices";

export interface BranchesView {
  readonly branches: readonly BranchRow[];
  readonly members: readonly StaffMemberRow[];
  readonly devices: readonly KnownDevice[];
  readonly thisDevice: string;
}

export interface BranchesScope extends WriteScope {
  readonly deviceId: string;
  readonly accountUid: string | null;
  /** The shop's devices as the cloud lists them; it rejects when offline. */
  readonly cloudDevices: () => Promise<ListedDevice[]>;
  readonly afterWrite: () => void;
}

export interface BranchesController {
  load(): Promise<BranchesView>;
  save(uid: string | null, form: BranchForm): Promise<BranchResult>;
  archive(uid: string): Promise<BranchResult>;
  restore(uid: string): Promise<BranchResult>;
  bind(deviceUid: string, branchUid: string): Promise<BranchResult>;
  /** Who works where: the member's branches become the given ones. */
  assign(member: StaffMemberRow, branchUids: readonly string[]): Promise<StaffSaveResult>;
}

export function createBranchesController(scope: BranchesScope): BranchesController {
  const { db, tenantId } = scope;
  const written = async <T extends { ok: boolean }>(work: Promise<T>): Promise<T> => {
    const result = await work;
    if (result.ok) scope.afterWrite();
    return result;
  };
  return {
    async load() {
      const [branches, members, seen, listed] = await Promise.all([
        listBranches(db, tenantId),
        listStaffMembers(db, tenantId),
        devicesInShopData(db, tenantId),
        scope.cloudDevices().catch(() => []),
      ]);
      return { branches, members, devices: mergeDevices(scope.deviceId, seen, listed), thisDevice: scope.deviceId };
    },
    save: (uid, form) => written(saveBranch(scope, uid, form)),
    archive: (uid) => written(archiveBranch(scope, uid)),
    restore: (uid) => written(restoreBranch(scope, uid)),
    bind: (deviceUid, branchUid) => written(bindDevice(scope, deviceUid, branchUid)),
    assign(member, branchUids) {
      const role = (STAFF_ROLES as readonly string[]).includes(member.role) ? (member.role as StaffRole) : null;
      if (role === null) return Promise.resolve({ ok: false, reason: "role" });
      return written(saveStaffMember(scope, member.uid, { name: member.name, role, active: member.active, branchUids }));
    },
  };
}
