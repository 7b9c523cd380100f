// The Egyptian e-receipt setup as plain rules: the taxpayer profile and receipt-device forms, the bodies
// they send, and the setup wizard's steps. The secrets are typed by the owner and kept by the cloud:
// they go into a request body once and nowhere else, and a form's errors name fields, never values.

export const ENVIRONMENTS = ["preprod", "production"] as const;
export type EtaEnvironment = (typeof ENVIRONMENTS)[number];
export const SIGNING_MODES = ["external", "unsigned_v09"] as const;
export type SigningMode = (typeof SIGNING_MODES)[number];

export interface TaxpayerForm {
  environment: EtaEnvironment;
  registrationNumber: string;
  name: string;
  activityCode: string;
  country: string;
  governate: string;
  regionCity: string;
  street: string;
  buildingNumber: string;
  postalCode: string;
  floor: string;
  room: string;
  landmark: string;
  additionalInformation: string;
  signingMode: SigningMode;
  clientId: string;
  clientSecret: string;
}

export interface DeviceForm {
  name: string;
  environment: EtaEnvironment;
  issuerRin: string;
  branchCode: string;
  branchUid: string;
  activityCode: string;
  serial: string;
  posOsVersion: string;
  posModelFramework: string;
  clientId: string;
  clientSecret: string;
  presharedKey: string;
}

export const emptyTaxpayerForm = (): TaxpayerForm => ({
  environment: "preprod",
  registrationNumber: "",
  name: "",
  activityCode: "",
  country: "EG",
  governate: "",
  regionCity: "",
  street: "",
  buildingNumber: "",
  postalCode: "",
  floor: "",
  room: "",
  landmark: "",
  additionalInformation: "",
  signingMode: "external",
  clientId: "",
  clientSecret: "",
});

export const emptyDeviceForm = (): DeviceForm => ({
  name: "",
  environment: "preprod",
  issuerRin: "",
  branchCode: "",
  branchUid: "",
  activityCode: "",
  serial: "",
  posOsVersion: "Wendrilo",
  posModelFramework: "1",
  clientId: "",
  clientSecret: "",
  presharedKey: "",
});

export type FieldProblem = "required" | "rin" | "choice";
export type FieldErrors<F> = Partial<Record<keyof F, FieldProblem>>;

/** The taxpayer's registration number (RIN): nine digits. */
export const isRin = (text: string): boolean => /^\d{9}$/.test(text.trim());

// A field longer than this is not a name or a code that anyone typed.
const MAX_FIELD = 500;

function check<F extends object>(form: F, required: readonly (keyof F)[], rins: readonly (keyof F)[], choices: Partial<Record<keyof F, readonly string[]>>): FieldErrors<F> {
  const errors: FieldErrors<F> = {};
  for (const [key, value] of Object.entries(form) as [keyof F, unknown][]) {
    if (typeof value !== "string" || value.length > MAX_FIELD) errors[key] = "required";
  }
  for (const key of required) if (String(form[key]).trim() === "") errors[key] = "required";
  for (const key of rins) if (!errors[key] && !isRin(String(form[key]))) errors[key] = "rin";
  for (const [key, allowed] of Object.entries(choices) as [keyof F, readonly string[]][]) {
    if (!allowed.includes(String(form[key]))) errors[key] = "choice";
  }
  return errors;
}

/** What is missing or malformed in the taxpayer form; empty when it can be sent. */
export const taxpayerErrors = (form: TaxpayerForm): FieldErrors<TaxpayerForm> =>
  check(form, ["registrationNumber", "name", "activityCode", "country", "governate", "regionCity", "street", "buildingNumber", "clientId", "clientSecret"], ["registrationNumber"], {
    environment: ENVIRONMENTS,
    signingMode: SIGNING_MODES,
  });

/** What is missing or malformed in the receipt-device form; empty when it can be sent. */
export const deviceErrors = (form: DeviceForm): FieldErrors<DeviceForm> =>
  check(form, ["name", "issuerRin", "branchCode", "serial", "posOsVersion", "posModelFramework", "clientId", "clientSecret", "presharedKey"], ["issuerRin"], { environment: ENVIRONMENTS });

const optional = (text: string): string | undefined => (text.trim() === "" ? undefined : text.trim());

export function taxpayerBody(form: TaxpayerForm) {
  return {
    environment: form.environment,
    registrationNumber: form.registrationNumber.trim(),
    name: form.name.trim(),
    activityCode: form.activityCode.trim(),
    address: {
      country: form.country.trim() || "EG",
      governate: form.governate.trim(),
      regionCity: form.regionCity.trim(),
      street: form.street.trim(),
      buildingNumber: form.buildingNumber.trim(),
      postalCode: optional(form.postalCode),
      floor: optional(form.floor),
      room: optional(form.room),
      landmark: optional(form.landmark),
      additionalInformation: optional(form.additionalInformation),
    },
    signingMode: form.signingMode,
    clientId: form.clientId.trim(),
    clientSecret: form.clientSecret,
  };
}

export function deviceBody(form: DeviceForm) {
  return {
    name: form.name.trim(),
    environment: form.environment,
    issuerRin: form.issuerRin.trim(),
    branchCode: form.branchCode.trim(),
    branchUid: optional(form.branchUid),
    activityCode: optional(form.activityCode),
    serial: form.serial.trim(),
    posOsVersion: form.posOsVersion.trim(),
    posModelFramework: form.posModelFramework.trim(),
    clientId: form.clientId.trim(),
    clientSecret: form.clientSecret,
    presharedKey: form.presharedKey,
  };
}

export type EtaStepId = "facts" | "credentials" | "connection" | "units" | "ready";

export interface EtaStep {
  readonly id: EtaStepId;
  readonly status: "done" | "ready" | "blocked";
}

export interface EtaSetupFacts {
  readonly taxpayer: { readonly registrationNumber: string; readonly clientId: string; readonly hasClientSecret: boolean } | null;
  /** The last connection test of this session: null when none ran. */
  readonly connectionOk: boolean | null;
  readonly devices: readonly { readonly status: string }[];
}

/** The setup wizard: each step done or not in order; the first not done is the owner's, the rest wait. */
export function etaSteps(facts: EtaSetupFacts): EtaStep[] {
  const { taxpayer } = facts;
  const done: Record<Exclude<EtaStepId, "ready">, boolean> = {
    facts: taxpayer !== null && isRin(taxpayer.registrationNumber),
    credentials: taxpayer !== null && taxpayer.clientId !== "" && taxpayer.hasClientSecret,
    connection: facts.connectionOk === true,
    units: facts.devices.some((d) => d.status === "verified"),
  };
  const steps: EtaStep[] = [];
  let waiting = false;
  for (const id of ["facts", "credentials", "connection", "units", "ready"] as const) {
    const isDone = id === "ready" ? !waiting : done[id];
    steps.push({ id, status: isDone && !waiting ? "done" : waiting ? "blocked" : "ready" });
    if (!isDone) waiting = true;
  }
  return steps;
}

/** The profile as the cloud answers it: every field but the secret, which it only says it holds. */
export interface TaxpayerProfile {
  readonly environment: EtaEnvironment;
  readonly registrationNumber: string;
  readonly name: string;
  readonly activityCode: string;
  readonly address: { readonly country: string; readonly governate: string; readonly regionCity: string; readonly street: string; readonly buildingNumber: string } & Partial<
    Record<"postalCode" | "floor" | "room" | "landmark" | "additionalInformation", string | null>
  >;
  readonly signingMode: SigningMode;
  readonly clientId: string;
}

/** The taxpayer form as the cloud's profile fills it; the secret is never sent back, so it starts empty. */
export function taxpayerFormFrom(taxpayer: TaxpayerProfile | null): TaxpayerForm {
  const form = emptyTaxpayerForm();
  if (!taxpayer) return form;
  const { environment, registrationNumber, name, activityCode, signingMode, clientId, address } = taxpayer;
  return {
    ...form,
    environment,
    registrationNumber,
    name,
    activityCode,
    country: address.country,
    governate: address.governate,
    regionCity: address.regionCity,
    street: address.street,
    buildingNumber: address.buildingNumber,
    postalCode: address.postalCode ?? "",
    floor: address.floor ?? "",
    room: address.room ?? "",
    landmark: address.landmark ?? "",
    additionalInformation: address.additionalInformation ?? "",
    signingMode,
    clientId,
  };
}
