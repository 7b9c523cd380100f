import { lazily } from "../platform/lazy";
import type { RequestCore } from "./core";
import { bindArea } from "./operations";

// Each area's schemas come with their module, and zod with the first of them, on first use.
const loadAccount = lazily(() => import("./contract/account"));
const loadZatca = lazily(() => import("./contract/zatca"));
const loadEta = lazily(() => import("./contract/eta"));
const loadMedia = lazily(() => import("./contract/media"));
const loadMessaging = lazily(() => import("./contract/messaging"));
const loadExports = lazily(() => import("./contract/exports"));
const loadOrders = lazily(() => import("./contract/orders"));
const loadScanAndGo = lazily(() => import("./contract/scan-and-go"));
const loadReceipts = lazily(() => import("./contract/receipts"));
const loadBranches = lazily(() => import("./contract/branches"));
const loadDomains = lazily(() => import("./contract/domains"));
const loadActivity = lazily(() => import("./contract/activity"));
const loadChannels = lazily(() => import("./contract/channels"));
const loadCatalogue = lazily(() => import("./contract/catalogue"));
const loadVision = lazily(() => import("./contract/vision"));
const loadRules = lazily(() => import("./contract/rules"));
const loadAssistant = lazily(() => import("./contract/assistant"));
const loadBenchmarks = lazily(() => import("./contract/benchmarks"));
const loadSadaqah = lazily(() => import("./contract/sadaqah"));
const loadPasskeys = lazily(() => import("./contract/passkeys"));

// Every cloud area beyond signing in, each operation fixing its method, path, bearer and answer.
export function createAreas(core: RequestCore) {
  return {
    staffAuthCodes: bindArea(core, loadAccount, (op) => ({
      otpRequest: op.send("POST", "/api/staff-auth/otp/request", (m) => m.codeSentSchema),
      ownerPinResetRequest: op.send("POST", "/api/staff-auth/owner-pin-reset/request", (m) => m.codeSentSchema),
      ownerPinResetConfirm: op.send("POST", "/api/staff-auth/owner-pin-reset/confirm", (m) => m.pinResetSchema),
    })),
    passkeys: bindArea(core, loadPasskeys, (op) => ({
      options: op.send("POST", "/api/staff-auth/passkeys/options", (m) => m.passkeyOptionsSchema),
      list: op.find("/api/staff-auth/passkeys", (m) => m.passkeyListSchema, { staffUid: null }),
      register: op.send("POST", "/api/staff-auth/passkeys", (m) => m.passkeySchema),
      remove: op.send("DELETE", "/api/staff-auth/passkeys/{x}", (m) => m.okSchema),
    })),
    zatca: bindArea(core, loadZatca, (op) => ({
      units: op.get("/api/zatca/egs-units", (m) => m.egsUnitListSchema),
      registerUnit: op.send("POST", "/api/zatca/egs-units", (m) => m.egsUnitSchema),
      unit: op.get("/api/zatca/egs-units/{x}", (m) => m.egsUnitSchema),
      putCsr: op.send("PUT", "/api/zatca/egs-units/{x}/csr", (m) => m.egsUnitSchema),
      complianceCsid: op.send("POST", "/api/zatca/egs-units/{x}/compliance-csid", (m) => m.egsUnitSchema),
      complianceChecks: op.send("POST", "/api/zatca/egs-units/{x}/compliance-checks", (m) => m.complianceChecksSchema),
      productionCsid: op.send("POST", "/api/zatca/egs-units/{x}/production-csid", (m) => m.egsUnitSchema),
      suspend: op.send("POST", "/api/zatca/egs-units/{x}/suspend", (m) => m.egsUnitSchema),
      resume: op.send("POST", "/api/zatca/egs-units/{x}/resume", (m) => m.egsUnitSchema),
      retire: op.send("POST", "/api/zatca/egs-units/{x}/retire", (m) => m.egsUnitSchema),
      stampKey: op.send("POST", "/api/zatca/egs-units/{x}/stamp-key", (m) => m.stampKeySchema),
      issueInvoice: op.send("POST", "/api/zatca/invoices", (m) => m.issuedInvoiceSchema),
      submit: op.send("POST", "/api/zatca/submissions", (m) => m.submissionSchema),
      submissions: op.find("/api/zatca/submissions", (m) => m.submissionListSchema, { status: null, egsUnitUid: null, limit: null }),
      submission: op.get("/api/zatca/submissions/{x}", (m) => m.submissionSchema),
      retry: op.send("POST", "/api/zatca/submissions/{x}/retry", (m) => m.submissionSchema),
      compliance: op.get("/api/zatca/compliance", (m) => m.complianceSchema),
    })),
    eta: bindArea(core, loadEta, (op) => ({
      devices: op.get("/api/eta/devices", (m) => m.etaDeviceListSchema),
      registerDevice: op.send("POST", "/api/eta/devices", (m) => m.etaDeviceSchema),
      testDevice: op.send("POST", "/api/eta/devices/{x}/test", (m) => m.etaTestSchema),
      submissions: op.find("/api/eta/submissions", (m) => m.etaSubmissionListSchema, { status: null, deviceUid: null, limit: null }),
      taxpayer: op.get("/api/eta/taxpayer", (m) => m.taxpayerAnswerSchema),
      saveTaxpayer: op.send("POST", "/api/eta/taxpayer", (m) => m.taxpayerAnswerSchema),
      testTaxpayer: op.send("POST", "/api/eta/taxpayer/test", (m) => m.etaTestSchema),
      invoices: op.find("/api/eta/invoices", (m) => m.etaInvoiceListSchema, { status: null, limit: null }),
      createInvoice: op.send("POST", "/api/eta/invoices", (m) => m.etaInvoiceSchema),
      signingPayload: op.get("/api/eta/invoices/{x}/signing-payload", (m) => m.signingPayloadSchema),
      signature: op.send("POST", "/api/eta/invoices/{x}/signature", (m) => m.etaInvoiceSchema),
      submitInvoice: op.send("POST", "/api/eta/invoices/{x}/submit", (m) => m.etaInvoiceSchema),
    })),
    media: bindArea(core, loadMedia, (op) => ({
      upload: op.send("POST", "/api/media/uploads", (m) => m.uploadSlotSchema),
      completeUpload: op.send("POST", "/api/media/uploads/{x}/complete", (m) => m.mediaSchema),
      shopLogoUpload: op.send("POST", "/api/media/shop-logo/uploads", (m) => m.uploadSlotSchema),
      completeShopLogo: op.send("POST", "/api/media/shop-logo/uploads/{x}/complete", (m) => m.mediaSchema),
      storage: op.get("/api/media/storage", (m) => m.storageSchema),
    })),
    messaging: bindArea(core, loadMessaging, (op) => ({
      consent: op.get("/api/messaging/customers/{x}/consent", (m) => m.consentSchema),
      saveConsent: op.send("PUT", "/api/messaging/customers/{x}/consent", (m) => m.consentSchema),
      debtReminder: op.send("POST", "/api/messaging/customers/{x}/debt-reminder", (m) => m.sentMessageSchema),
      statementShare: op.send("POST", "/api/messaging/customers/{x}/statement-share", (m) => m.sentMessageSchema),
      invoiceShare: op.send("POST", "/api/messaging/invoices/{x}/share", (m) => m.sentMessageSchema),
      supplierOrder: op.send("POST", "/api/messaging/supplier-order", (m) => m.sentMessageSchema),
      dailySummary: op.get("/api/messaging/owner-daily-summary", (m) => m.dailySummarySchema),
      saveDailySummary: op.send("PUT", "/api/messaging/owner-daily-summary", (m) => m.dailySummarySchema),
      weeklyGuard: op.get("/api/messaging/owner-weekly-guard", (m) => m.weeklyGuardSchema),
      saveWeeklyGuard: op.send("PUT", "/api/messaging/owner-weekly-guard", (m) => m.weeklyGuardSchema),
    })),
    exports: bindArea(core, loadExports, (op) => ({
      manifest: op.get("/api/exports", (m) => m.exportManifestSchema),
      csv: op.get("/api/exports/{x}", (m) => m.exportCsvSchema),
    })),
    orders: bindArea(core, loadOrders, (op) => ({
      inbox: op.get("/api/orders/inbox", (m) => m.inboxSchema),
      accept: op.send("POST", "/api/orders/{x}/accept", (m) => m.onlineOrderSchema),
      reject: op.send("POST", "/api/orders/{x}/reject", (m) => m.onlineOrderSchema),
      status: op.send("POST", "/api/orders/{x}/status", (m) => m.onlineOrderSchema),
      sold: op.send("POST", "/api/orders/{x}/sold", (m) => m.soldSchema),
      ratings: op.get("/api/orders/ratings", (m) => m.ratingsSchema),
    })),
    scanAndGo: bindArea(core, loadScanAndGo, (op) => ({
      claim: op.send("POST", "/api/orders/scan-and-go/claim", (m) => m.claimSchema),
      sold: op.send("POST", "/api/orders/scan-and-go/sold", (m) => m.basketSoldSchema),
    })),
    receipts: bindArea(core, loadReceipts, (op) => ({
      link: op.send("POST", "/api/receipts/invoices/{x}/link", (m) => m.receiptLinkSchema),
      view: op.send("POST", "/api/public/receipts/view", (m) => m.publicReceiptSchema, { auth: false }),
    })),
    branches: bindArea(core, loadBranches, (op) => ({
      list: op.get("/api/branches", (m) => m.branchListSchema),
      create: op.send("POST", "/api/branches", (m) => m.branchSchema),
      update: op.send("PATCH", "/api/branches/{x}", (m) => m.branchSchema),
      archive: op.send("POST", "/api/branches/{x}/archive", (m) => m.branchSchema),
      devices: op.get("/api/branches/devices", (m) => m.deviceListSchema),
      assignDevice: op.send("POST", "/api/branches/devices", (m) => m.deviceSchema),
      staff: op.get("/api/branches/staff", (m) => m.branchStaffListSchema),
      assignStaff: op.send("POST", "/api/branches/{x}/staff/{x}", (m) => m.assignmentSchema),
      unassignStaff: op.send("DELETE", "/api/branches/{x}/staff/{x}", (m) => m.assignmentSchema),
      anomalies: op.get("/api/branches/anomalies", (m) => m.anomalyListSchema),
    })),
    domains: bindArea(core, loadDomains, (op) => ({
      list: op.get("/api/domains", (m) => m.domainListSchema),
      add: op.send("POST", "/api/domains", (m) => m.domainSchema),
      verify: op.send("POST", "/api/domains/{x}/verify", (m) => m.domainSchema),
      remove: op.send("DELETE", "/api/domains/{x}", (m) => m.okSchema),
    })),
    activity: bindArea(core, loadActivity, (op) => ({
      list: op.find("/api/activity", (m) => m.activityListSchema, { table: null, rowUid: null, before: null, limit: null }),
      row: op.get("/api/activity/{x}/row", (m) => m.activityRowSchema),
    })),
    channels: bindArea(core, loadChannels, (op) => ({
      linkCode: op.send("POST", "/api/channels/link-codes", (m) => m.linkCodeSchema),
      links: op.get("/api/channels/links", (m) => m.channelLinkListSchema),
      unlink: op.send("DELETE", "/api/channels/links/{x}", (m) => m.okSchema),
    })),
    catalogue: bindArea(core, loadCatalogue, (op) => ({
      barcode: op.find("/api/catalogue/barcode", (m) => m.barcodeSchema, { code: null }),
      translate: op.send("POST", "/api/ai/catalogue/translate", (m) => m.translationSchema),
    })),
    vision: bindArea(core, loadVision, (op) => ({
      read: op.send("POST", "/api/ai/vision/read", (m) => m.visionSchema),
    })),
    rules: bindArea(core, loadRules, (op) => ({
      parse: op.send("POST", "/api/ai/rules/parse", (m) => m.parsedRuleSchema),
    })),
    assistant: bindArea(core, loadAssistant, (op) => ({
      ask: op.send("POST", "/api/ai/assistant", (m) => m.assistantAnswerSchema),
      conversations: op.find("/api/ai/conversations", (m) => m.conversationListSchema, { limit: 30 }),
      messages: op.find("/api/ai/conversations/{x}/messages", (m) => m.messageListSchema, { limit: 100 }),
      chat: op.send("POST", "/api/ai/chat", (m) => m.chatAnswerSchema),
      memory: op.get("/api/ai/memory", (m) => m.memoryListSchema),
      remember: op.send("POST", "/api/ai/memory", (m) => m.memorySchema),
      forgetAll: op.send("DELETE", "/api/ai/memory", (m) => m.clearedSchema),
      forget: op.send("DELETE", "/api/ai/memory/{x}", (m) => m.clearedSchema),
      settings: op.get("/api/ai/settings", (m) => m.aiSettingsSchema),
      saveSettings: op.send("PUT", "/api/ai/settings", (m) => m.aiSettingsSchema),
      agents: op.get("/api/ai/agents", (m) => m.agentListSchema),
      createAgent: op.send("POST", "/api/ai/agents", (m) => m.agentSchema),
      grants: op.get("/api/ai/agents/{x}/grants", (m) => m.grantsSchema),
      saveGrants: op.send("PUT", "/api/ai/agents/{x}/grants", (m) => m.grantsSchema),
      tools: op.get("/api/ai/agents/{x}/tools", (m) => m.toolListSchema),
      refreshBrief: op.send("POST", "/api/ai/brief/refresh", (m) => m.briefSchema),
      teaser: op.get("/api/ai/teaser", (m) => m.teaserSchema),
      intentOutcome: op.send("POST", "/api/ai/intents/{x}/outcome", (m) => m.outcomeSchema),
    })),
    benchmarks: bindArea(core, loadBenchmarks, (op) => ({
      get: op.get("/api/benchmarks", (m) => m.benchmarksSchema),
    })),
    sadaqah: bindArea(core, loadSadaqah, (op) => ({
      partners: op.get("/api/sadaqah/partners", (m) => m.partnersSchema),
    })),
    admin: bindArea(core, loadAccount, (op) => ({
      authMethods: op.get("/api/admin/auth-methods", (m) => m.adminAuthMethodsSchema),
      saveAuthMethods: op.send("PUT", "/api/admin/auth-methods", (m) => m.adminAuthMethodsSchema),
    })),
  };
}
