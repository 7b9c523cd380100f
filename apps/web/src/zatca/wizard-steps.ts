// The onboarding wizard's steps for the till's EGS unit: which are done (with the proof), which one is
// ready for the owner, and what blocks the rest.
export type StepId = "facts" | "key" | "otp" | "checks" | "production" | "ready";

export interface WizardStep {
  readonly id: StepId;
  readonly status: "done" | "ready" | "blocked";
  /** The proof of a done step, or why a blocked step waits. */
  readonly reason: string | null;
  /** What the owner does next to unblock it. */
  readonly next: string | null;
}

export interface WizardUnit {
  readonly status: string;
  readonly nextAction: string | null;
  readonly hasCertificate: boolean;
  readonly certificateExpiresAt: string | null;
  /** Known to the caller when a suspended unit had passed its compliance checks. */
  readonly checksPassed?: boolean;
}

export interface DeviceCheck {
  readonly available: boolean;
  readonly blockers: readonly ("not_onboarded" | "key_lost" | "no_certificate" | "certificate_expired")[];
}

const RANKS: Record<string, number> = { pending: 0, csr_generated: 1, compliance_csid_issued: 2, compliance_checks_passed: 3, active: 4 };

export function unitRank(unit: WizardUnit): number {
  if (unit.status === "suspended") return unit.hasCertificate ? 4 : unit.checksPassed ? 3 : 1;
  return RANKS[unit.status] ?? 0;
}

const RANKED = [
  { id: "otp", rank: 2, proof: "compliance_csid_issued", action: "provide_otp" },
  { id: "checks", rank: 3, proof: "samples_passed", action: "run_compliance_checks" },
  { id: "production", rank: 4, proof: "production_csid_issued", action: "request_production_csid" },
] as const;

const BLOCKER_REASONS = { not_onboarded: "key_not_on_this_till", key_lost: "key_lost", no_certificate: "certificate_not_on_this_till", certificate_expired: "certificate_expired" } as const;

const done = (id: StepId, reason: string): WizardStep => ({ id, status: "done", reason, next: null });
const blocked = (id: StepId, reason: string, next: string | null = null): WizardStep => ({ id, status: "blocked", reason, next });
const behind = (id: StepId, earlier: StepId): WizardStep => blocked(id, `behind_${earlier}`);

export function wizardSteps(args: { unit: WizardUnit | null; hasVatNumber: boolean; device: DeviceCheck; now: Date }): { steps: WizardStep[]; attention: string | null } {
  const { unit } = args;
  if (!unit) {
    return { steps: [{ id: "facts", status: "ready", reason: null, next: "register_unit" }, ...(["key", "otp", "checks", "production", "ready"] as const).map((id) => behind(id, "facts"))], attention: null };
  }
  const steps: WizardStep[] = [done("facts", "unit_registered")];
  const action = unit.nextAction;
  steps.push(
    action === "reonboard" ? blocked("key", "key_unreadable", "retire_and_reregister") : action === "generate_csr" ? blocked("key", "csr_missing", "register_again") : done("key", "key_sealed_on_server"),
  );
  const rank = unitRank(unit);
  const suspended = unit.status === "suspended";
  for (const step of RANKED) {
    const earlier = steps.find((s) => s.status !== "done");
    if (earlier) steps.push(behind(step.id, earlier.id));
    else if (rank >= step.rank) steps.push(done(step.id, step.proof));
    else if (action === step.action) steps.push({ id: step.id, status: "ready", reason: null, next: step.action });
    else if (suspended) steps.push(blocked(step.id, "unit_suspended", "resume_unit"));
    else steps.push(blocked(step.id, "other_action_pending", action));
  }
  const earlier = steps.find((s) => s.status !== "done");
  const expired = unit.certificateExpiresAt !== null && new Date(unit.certificateExpiresAt).getTime() <= args.now.getTime();
  const blocker = args.device.blockers[0];
  steps.push(
    earlier ? behind("ready", earlier.id)
    : suspended ? blocked("ready", "unit_suspended", "resume_unit")
    : !args.hasVatNumber ? blocked("ready", "vat_number_missing", "enter_store_vat")
    : expired ? blocked("ready", "certificate_expired", "renew_expired_certificate")
    : !args.device.available ? blocked("ready", "device_check_unavailable", "use_supported_storage")
    : blocker ? blocked("ready", BLOCKER_REASONS[blocker], "adopt_stamp_key")
    : done("ready", "gate_and_device_ready"),
  );
  const readyAction = steps.find((s) => s.status === "ready")?.next ?? null;
  return { steps, attention: action && action !== "none" && action !== readyAction ? action : null };
}
