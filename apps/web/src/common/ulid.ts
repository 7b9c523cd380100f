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

const CODES = Array.from(ALPHABET, (digit) => digit.charCodeAt(0));

function encodeTime(now: number): string {
  let time = "";
  for (let rest = now % 32 ** 10, i = 0; i < 10; i++, rest = Math.floor(rest / 32)) time = ALPHABET[rest % 32]! + time;
  return time;
}

// One string from the digits' character codes: the page's engine makes it several times faster than a join or
// appends, which counts when a stocktake makes a hundred thousand ids at once.
const encodeDigits = (digits: readonly number[]): string => String.fromCharCode(...digits.map((digit) => CODES[digit]!));

const digitsOf = (random: Uint8Array): number[] => Array.from(random.subarray(0, RANDOM_DIGITS), (byte) => byte % 32);

/** Steps the random part up by one in place, carrying from the last digit; false when all sixteen overflow. */
function stepUp(digits: number[]): boolean {
  for (let i = digits.length - 1; i >= 0; i--) {
    if (digits[i]! < 31) {
      digits[i]! += 1;
      return true;
    }
    digits[i] = 0;
  }
  return false;
}

/**
 * A maker of ids that stay in order within one millisecond: a second id of the same millisecond takes the
 * previous random part plus one, so rows written together sort in the order they were made.
 */
export function createUlidMaker(randomBytes: RandomBytes = platformRandom): (now?: number) => string {
  let lastTime = -1;
  let time = "";
  let digits: number[] = [];
  return (now = Date.now()) => {
    if (now !== lastTime || !stepUp(digits)) digits = digitsOf(randomBytes(RANDOM_DIGITS));
    if (now !== lastTime) time = encodeTime(now);
    lastTime = now;
    return time + encodeDigits(digits);
  };
}

// Every part of the page takes its ids from one sequence, or two parts could interleave within a millisecond.
const pageIds = createUlidMaker();

/** The next id of the page's sequence, or, given random bytes, the id of exactly that time and those bytes. */
export function newUlid(now: number = Date.now(), random?: Uint8Array): string {
  return random ? encodeTime(now) + encodeDigits(digitsOf(random)) : pageIds(now);
}
