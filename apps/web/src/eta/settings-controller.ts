// Settings → Egyptian e-receipts, outside React: the taxpayer profile, the receipt devices, the cloud's
// receipt submissions and the setup wizard. Everything lives in the cloud; this till keeps no Egyptian
// state but the result of the last connection test.
import type { z } from "zod";
import type { etaDeviceSchema, etaSubmissionSchema, etaTestSchema, taxpayerSchema } from "../cloud/contract/eta";
import { deviceBody, deviceErrors, etaSteps, taxpayerBody, taxpayerErrors, type DeviceForm, type EtaStep, type FieldErrors, type TaxpayerForm } from "./setup-rules";

export type Taxpayer = z.infer<typeof taxpayerSchema>;
export type EtaDevice = z.infer<typeof etaDeviceSchema>;
export type EtaSubmission = z.infer<typeof etaSubmissionSchema>;
type TestAnswer = z.infer<typeof etaTestSchema>;

export interface EtaSettingsApi {
  taxpayer(): Promise<{ taxpayer: Taxpayer | null }>;
  saveTaxpayer(body: ReturnType<typeof taxpayerBody>): Promise<{ taxpayer: Taxpayer | null }>;
  testTaxpayer(): Promise<TestAnswer>;
  devices(): Promise<{ devices: EtaDevice[] }>;
  registerDevice(body: ReturnType<typeof deviceBody>): Promise<EtaDevice>;
  testDevice(deviceUid: string): Promise<TestAnswer>;
  submissions(query: { limit: number }): Promise<{ submissions: EtaSubmission[] }>;
}

export interface EtaView {
  readonly taxpayer: Taxpayer | null;
  readonly devices: readonly EtaDevice[];
  readonly submissions: readonly EtaSubmission[];
  readonly connection: TestAnswer | null;
  readonly steps: readonly EtaStep[];
}

/** A write's outcome: sent, refused by the form's own rules, or failed at the cloud (its message). */
export type EtaWrite<F> = { readonly ok: true } | { readonly ok: false; readonly errors: FieldErrors<F> } | { readonly ok: false; readonly failure: string };

const SUBMISSIONS_SHOWN = 20;

const failureOf = (error: unknown): string => (error instanceof Error ? error.message : "the cloud did not answer");

export function createEtaSettingsController(api: EtaSettingsApi) {
  let connection: TestAnswer | null = null;

  async function write<F extends object>(form: F, errorsOf: (form: F) => FieldErrors<F>, send: () => Promise<unknown>): Promise<EtaWrite<F>> {
    const errors = errorsOf(form);
    if (Object.keys(errors).length > 0) return { ok: false, errors };
    try {
      await send();
      return { ok: true };
    } catch (error) {
      return { ok: false, failure: failureOf(error) };
    }
  }

  async function test(run: () => Promise<TestAnswer>): Promise<TestAnswer> {
    try {
      return await run();
    } catch (error) {
      return { ok: false, message: failureOf(error) };
    }
  }

  return {
    async load(): Promise<EtaView> {
      const [{ taxpayer }, { devices }, { submissions }] = await Promise.all([api.taxpayer(), api.devices(), api.submissions({ limit: SUBMISSIONS_SHOWN })]);
      return { taxpayer, devices, submissions, connection, steps: etaSteps({ taxpayer, devices, connectionOk: connection?.ok ?? null }) };
    },

    /** Saves the profile; a new profile's credentials must be tested again. */
    async saveTaxpayer(form: TaxpayerForm): Promise<EtaWrite<TaxpayerForm>> {
      const outcome = await write(form, taxpayerErrors, () => api.saveTaxpayer(taxpayerBody(form)));
      if (outcome.ok) connection = null;
      return outcome;
    },

    async testConnection(): Promise<TestAnswer> {
      connection = await test(() => api.testTaxpayer());
      return connection;
    },

    registerDevice: (form: DeviceForm): Promise<EtaWrite<DeviceForm>> => write(form, deviceErrors, () => api.registerDevice(deviceBody(form))),

    testDevice: (deviceUid: string): Promise<TestAnswer> => test(() => api.testDevice(deviceUid)),
  };
}

export type EtaSettingsController = ReturnType<typeof createEtaSettingsController>;
