import { describe, expect, it } from "vitest";
import { parseHubAddress } from "./hub-address";

describe("a typed hub address", () => {
  it.each([
    [" 192.168.1.20 ", { host: "192.168.1.20", port: 7431 }],
    ["till-1.local:8443", { host: "till-1.local", port: 8443 }],
    ["hub:65535", { host: "hub", port: 65535 }],
    ["192.168.1.20:0", null],
    ["192.168.1.20:70000", null],
    ["192.168.1.20:", null],
    ["https://192.168.1.20", null],
    ["192.168.1.20/api", null],
    ["[::1]", null],
    ["::1", null],
    ["", null],
    ["a".repeat(254), null],
  ])("%j reads as %j", (text, expected) => expect(parseHubAddress(text, 7431)).toEqual(expected));
});
