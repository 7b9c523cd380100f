// The Egyptian e-receipt settings over the app's cloud client.
import type { ApiClient } from "../cloud/client";
import { createEtaSettingsController, type EtaSettingsApi } from "./settings-controller";

export const etaSettingsApi = (client: ApiClient): EtaSettingsApi => ({
  taxpayer: () => client.eta.taxpayer(),
  saveTaxpayer: (body) => client.eta.saveTaxpayer(body),
  testTaxpayer: () => client.eta.testTaxpayer({}),
  devices: () => client.eta.devices(),
  registerDevice: (body) => client.eta.registerDevice(body),
  testDevice: (deviceUid) => client.eta.testDevice(deviceUid, {}),
  submissions: (query) => client.eta.submissions(query),
});

export const settingsEta = (client: ApiClient) => createEtaSettingsController(etaSettingsApi(client));
