// Every failure of a cloud call is one of these; screens branch on `code`.
export class ApiError extends Error {
  override name = "ApiError";
  constructor(
    readonly code: string,
    message: string,
    options?: ErrorOptions,
  ) {
    super(message, options);
  }
}

// The server's code: a non-empty string `message`, else the first element of a
// `message` array when it is a string, else "http_" and the status.
export function errorCode(body: unknown, status: number): string {
  const message = typeof body === "object" && body !== null ? (body as Record<string, unknown>).message : undefined;
  if (typeof message === "string" && message !== "") return message;
  if (Array.isArray(message) && typeof message[0] === "string") return message[0];
  return `http_${status}`;
}

const MAX_SENTENCE = 600;

export class ApiHttpError extends ApiError {
  override name = "ApiHttpError";
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {
    const code = errorCode(body, status);
    super(code, `API ${status}: ${code}`);
  }

  // The server's own words for the user, in the interface language when it sent them.
  sentence(language: string): string | null {
    const value = this.#field(language.startsWith("en") ? "messageEn" : "messageAr");
    if (typeof value !== "string") return null;
    const text = value.trim();
    return text === "" || text.length > MAX_SENTENCE ? null : text;
  }

  detail(key: string): number | null {
    const value = this.#field(key);
    return typeof value === "number" ? value : null;
  }

  #field(key: string): unknown {
    return typeof this.body === "object" && this.body !== null ? (this.body as Record<string, unknown>)[key] : undefined;
  }
}

export class ApiNetworkError extends ApiError {
  override name = "ApiNetworkError";
  constructor(cause: unknown) {
    super("network_error", "network request failed", { cause });
  }
}

export class ApiContractError extends ApiError {
  override name = "ApiContractError";
  constructor(
    readonly path: string,
    readonly issues: string[],
  ) {
    super("contract_mismatch", `response from ${path} does not match its schema:\n${issues.join("\n")}`);
  }
}
