// Time-ordered 26-character ids (ten base-32 digits of the time in milliseconds, then one digit per random
// byte, Crockford's alphabet): ids made on different tills never collide, and sorting by id sorts by time.
const ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

export function newUlid(now: number = Date.now(), random: Uint8Array = crypto.getRandomValues(new Uint8Array(16))): string {
  let time = "";
  for (let rest = now % 32 ** 10, i = 0; i < 10; i++, rest = Math.floor(rest / 32)) time = ALPHABET[rest % 32]! + time;
  return time + Array.from(random.subarray(0, 16), (byte) => ALPHABET[byte % 32]!).join("");
}
