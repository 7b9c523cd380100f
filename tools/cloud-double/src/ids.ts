import { randomBytes } from "node:crypto";

const ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Time-ordered 26-character ids in the same alphabet the till uses for rows and devices.
export function newUid(now = Date.now()): string {
  let time = "";
  let t = now;
  for (let i = 0; i < 10; i++) {
    time = ALPHABET[t % 32] + time;
    t = Math.floor(t / 32);
  }
  let rest = "";
  for (const byte of randomBytes(16)) rest += ALPHABET[byte % 32];
  return time + rest;
}

export function isDeviceUid(text: unknown): text is string {
  return typeof text === "string" && /^[0-9A-HJKMNP-TV-Z]{26}$/.test(text);
}
