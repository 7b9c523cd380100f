import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// Stamp keys for EGS units: a P-256 key and its certificate, signed by a test CA that openssl makes
// fresh in a temporary folder for each key.
export interface StampKey {
  readonly privateKeyPkcs8: string;
  readonly certificatePem: string;
}

export function issueStampKey(commonName: string): StampKey {
  const dir = mkdtempSync(join(tmpdir(), "cloud-double-egs-"));
  const openssl = (...args: string[]) => execFileSync("openssl", args, { cwd: dir, stdio: ["ignore", "ignore", "pipe"] });
  try {
    openssl("ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "ca.key");
    openssl("req", "-new", "-x509", "-key", "ca.key", "-subj", "/C=SA/O=Wendrilo Stand-in/CN=Stand-in Stamping CA", "-days", "365", "-out", "ca.pem");
    openssl("ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "egs.key");
    openssl("pkcs8", "-topk8", "-nocrypt", "-in", "egs.key", "-outform", "DER", "-out", "egs.p8");
    // The unit's name goes to openssl as one argument, never through a shell; "/" and "=" would split it.
    openssl("req", "-new", "-key", "egs.key", "-subj", `/C=SA/CN=${commonName.replace(/[/=\\]/g, "-")}`, "-out", "egs.csr");
    openssl("x509", "-req", "-in", "egs.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days", "365", "-out", "egs.pem");
    return { privateKeyPkcs8: readFileSync(join(dir, "egs.p8")).toString("base64"), certificatePem: readFileSync(join(dir, "egs.pem"), "utf8") };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
