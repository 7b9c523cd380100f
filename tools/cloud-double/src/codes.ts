import { randomInt } from "node:crypto";
import type { SentCode, World } from "./world.js";

const CODE_SECONDS = 600;

// Makes a six-digit code for one purpose and address; an earlier code for the same pair is spent.
export function sendCode(world: World, to: string, purpose: SentCode["purpose"], challenge?: string): SentCode {
  world.codes = world.codes.filter((c) => !(c.to === to && c.purpose === purpose) && c.expiresAt > Date.now());
  const sent: SentCode = { to, purpose, code: String(randomInt(0, 1_000_000)).padStart(6, "0"), expiresAt: Date.now() + CODE_SECONDS * 1000, ...(challenge ? { challenge } : {}) };
  world.codes.push(sent);
  return sent;
}

// Spends a matching live code; a wrong guess spends nothing.
export function takeCode(world: World, match: (code: SentCode) => boolean, code: string): SentCode | null {
  const found = world.codes.find((c) => match(c) && c.expiresAt > Date.now() && c.code === code);
  if (found) world.codes = world.codes.filter((c) => c !== found);
  return found ?? null;
}

// "ow***@demo.wendrilo.test": enough to recognise, not enough to learn.
export function maskAddress(address: string): string {
  const at = address.indexOf("@");
  if (at > 0) return `${address.slice(0, Math.min(2, at))}***${address.slice(at)}`;
  return `***${address.slice(-3)}`;
}
