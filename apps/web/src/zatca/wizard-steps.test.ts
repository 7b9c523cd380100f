import { describe, expect, it } from "vitest";
import { wizardSteps, type DeviceCheck, type WizardUnit } from "./wizard-steps";

const NOW = new Date("2024-05-01T00:00:00Z");
const DEVICE_OK: DeviceCheck = { available: true, blockers: [] };
const unit = (status: string, nextAction: string | null, more: Partial<WizardUnit> = {}): WizardUnit => ({ status, nextAction, hasCertificate: false, certificateExpiresAt: null, ...more });
const shape = (u: WizardUnit | null, more: { hasVatNumber?: boolean; device?: DeviceCheck } = {}) => {
  const { steps, attention } = wizardSteps({ unit: u, hasVatNumber: more.hasVatNumber ?? true, device: more.device ?? DEVICE_OK, now: NOW });
  return { steps: steps.map((s) => `${s.id}:${s.status}:${s.reason ?? ""}:${s.next ?? ""}`), attention };
};

describe("the onboarding wizard", () => {
  it.each([
    ["no unit", null, {}, ["facts:ready::register_unit", "key:blocked:behind_facts:", "otp:blocked:behind_facts:", "checks:blocked:behind_facts:", "production:blocked:behind_facts:", "ready:blocked:behind_facts:"], null],
    ["a unit waiting for its OTP", unit("csr_generated", "provide_otp"), {}, ["facts:done:unit_registered:", "key:done:key_sealed_on_server:", "otp:ready::provide_otp", "checks:blocked:behind_otp:", "production:blocked:behind_otp:", "ready:blocked:behind_otp:"], null],
    ["a unit whose checks passed", unit("compliance_checks_passed", "request_production_csid"), {}, ["facts:done:unit_registered:", "key:done:key_sealed_on_server:", "otp:done:compliance_csid_issued:", "checks:done:samples_passed:", "production:ready::request_production_csid", "ready:blocked:behind_production:"], null],
    ["an active unit on a till without the key", unit("active", "none", { hasCertificate: true }), { device: { available: true, blockers: ["not_onboarded" as const] } }, ["facts:done:unit_registered:", "key:done:key_sealed_on_server:", "otp:done:compliance_csid_issued:", "checks:done:samples_passed:", "production:done:production_csid_issued:", "ready:blocked:key_not_on_this_till:adopt_stamp_key"], null],
    ["an active unit, all in place", unit("active", "none", { hasCertificate: true }), {}, ["facts:done:unit_registered:", "key:done:key_sealed_on_server:", "otp:done:compliance_csid_issued:", "checks:done:samples_passed:", "production:done:production_csid_issued:", "ready:done:gate_and_device_ready:"], null],
    ["an active unit without a shop VAT number", unit("active", "none", { hasCertificate: true }), { hasVatNumber: false }, ["facts:done:unit_registered:", "key:done:key_sealed_on_server:", "otp:done:compliance_csid_issued:", "checks:done:samples_passed:", "production:done:production_csid_issued:", "ready:blocked:vat_number_missing:enter_store_vat"], null],
    ["a suspended unit with a certificate", unit("suspended", "resume", { hasCertificate: true }), {}, ["facts:done:unit_registered:", "key:done:key_sealed_on_server:", "otp:done:compliance_csid_issued:", "checks:done:samples_passed:", "production:done:production_csid_issued:", "ready:blocked:unit_suspended:resume_unit"], "resume"],
    ["a suspended unit without a certificate", unit("suspended", "resume"), {}, ["facts:done:unit_registered:", "key:done:key_sealed_on_server:", "otp:blocked:unit_suspended:resume_unit", "checks:blocked:behind_otp:", "production:blocked:behind_otp:", "ready:blocked:behind_otp:"], "resume"],
    ["a unit to reonboard", unit("active", "reonboard", { hasCertificate: true }), {}, ["facts:done:unit_registered:", "key:blocked:key_unreadable:retire_and_reregister", "otp:blocked:behind_key:", "checks:blocked:behind_key:", "production:blocked:behind_key:", "ready:blocked:behind_key:"], "reonboard"],
  ] as const)("%s", (_name, u, more, steps, attention) => {
    expect(shape(u, more)).toEqual({ steps, attention });
  });
});
