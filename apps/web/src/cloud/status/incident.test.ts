import { describe, expect, it } from "vitest";
import { pickIncident } from "./incident";

const incident = (extra: Record<string, unknown>) => ({
  uid: "i1",
  component: "sync",
  impact: "degraded",
  messageAr: "المزامنة بطيئة",
  messageEn: "Sync is slow",
  ...extra,
});

describe("the status banner's incident", () => {
  it("shows the one of highest impact, in the interface language", () => {
    const answer = { incidents: [incident({}), incident({ uid: "i2", component: "api", impact: "outage", messageEn: "The cloud is down" })] };
    expect(pickIncident(answer, new Set(), "en-GB")).toEqual({ uid: "i2", impact: "outage", message: "The cloud is down" });
    expect(pickIncident(answer, new Set(), "ar")?.message).toBe("المزامنة بطيئة");
    expect(pickIncident(answer, new Set(["i2"]), "en")?.uid).toBe("i1");
  });

  it.each([
    ["a component outside the four", { component: "billing" }],
    ["an impact of neither kind", { impact: "maintenance" }],
    ["an English text of two characters", { messageEn: " ok " }],
    ["an Arabic text over 500 characters", { messageAr: "ب".repeat(501) }],
    ["a bidirectional override", { messageEn: "Sync \u202Eis slow" }],
    ["a control character", { messageAr: "المزامنة\u0007" }],
    ["no uid", { uid: 3 }],
  ])("shows nothing for %s", (_name, extra) => {
    expect(pickIncident({ incidents: [incident(extra)] }, new Set(), "en")).toBeNull();
  });

  it.each([null, "down", { incidents: "none" }])("shows nothing for the answer %j", (answer) => {
    expect(pickIncident(answer, new Set(), "en")).toBeNull();
  });
});
