// Prefix of every message the platform layer writes itself.
export const PLATFORM_TAG = "[@wendrilo/platform]";

// A native command that failed, as the page sees it: the command's own error code, or
// "IPC_FAILED" when the shell rejected the call with plain text.
export class DesktopError extends Error {
  override readonly name = "DesktopError";
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

// A feature this host cannot offer; callers check the capability flags first.
export class PlatformUnsupportedError extends Error {
  override readonly name = "PlatformUnsupportedError";
  constructor(
    readonly feature: string,
    readonly platform: string,
    detail?: string,
  ) {
    super(`${PLATFORM_TAG} "${feature}" is not available on the "${platform}" platform${detail ? `: ${detail}` : ""}`);
  }
}
