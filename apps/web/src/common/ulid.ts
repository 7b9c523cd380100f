// Time-ordered 26-character ids (ten base-32 digits of the time in milliseconds, then one digit per random
// byte, Crockford's alphabet): ids made on different tills never collide, and sorting by id sorts by time.
const ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
const RANDOM_DIGITS = 16;

type RandomBytes = (count: number) => Uint8Array;

function platformRandom(count: number): Uint8Array {
  const bytes = new Uint8Array(count);
  if (typeof globalThis.crypto?.getRandomValues === "function") return globalThis.crypto.getRandomValues(bytes);
  for (let i = 0; i < count; i++) bytes[i] = Math.floor(Math.random() * 256);
  return bytes;
}

function encode(now: number, digits: readonly number[]): string {
  let time = "";
  for (let rest = now % 32 ** 10, i = 0; i < 10; i++, rest = Math.floor(rest / 32)) time = ALPHABET[rest % 32]! + time;
  return time + digits.map((digit) => ALPHABET[digit]!).join("");
}

const digitsOf = (random: Uint8Array): number[] => Array.from(random.subarray(0, RANDOM_DIGITS), (byte) => byte % 32);

/** The previous random part plus one, carrying from the last digit; null when all sixteen digits overflow. */
function successor(digits: readonly number[]): number[] | null {
  const next = [...digits];
  for (let i = next.length - 1; i >= 0; i--) {
    if (next[i]! < 31) {
      next[i]! += 1;
      return next;
    }
    next[i] = 0;
  }
  return null;
}

/**
 * A maker of ids that stay in order within one millisecond: a second id of the same millisecond takes the
 * previous random part plus one, so rows written together sort in the order they were made.
 */
export function createUlidMaker(randomBytes: RandomBytes = platformRandom): (now?: number) => string {
  let lastTime = -1;
  let lastDigits: number[] = [];
  return (now = Date.now()) => {
    const next = now === lastTime ? successor(lastDigits) : null;
    lastDigits = next ?? digitsOf(randomBytes(RANDOM_DIGITS));
    lastTime = now;
    return encode(now, lastDigits);
  };
}

// Every part of the page takes its ids from one sequence, or two parts could interleave within a millisecond.
const pageIds = createUlidMaker();

/** The next id of the page's sequence, or, given random bytes, the id of exactly that time and those bytes. */
export function newUlid(now: number = Date.now(), random?: Uint8Array): string {
  return random ? encode(now, digitsOf(random)) : pageIds(now);
}
