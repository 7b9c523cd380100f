// A clock and timer queue that move only when a test says so.
export class FakeClock {
  now = 1_800_000_000_000;
  #timers: { id: number; at: number; fn: () => void }[] = [];
  #nextId = 1;

  readonly read = () => this.now;

  readonly scheduler = {
    setTimeout: (fn: () => void, ms: number): unknown => {
      const id = this.#nextId++;
      this.#timers.push({ id, at: this.now + ms, fn });
      return id;
    },
    clearTimeout: (handle: unknown): void => {
      this.#timers = this.#timers.filter((t) => t.id !== handle);
    },
  };

  /** When the earliest timer is due, or null. */
  nextDue(): number | null {
    return this.#timers.reduce<number | null>((first, t) => (first === null || t.at < first ? t.at : first), null);
  }

  pending(): number {
    return this.#timers.length;
  }

  /** Moves time on, firing each timer that falls due on the way, in order. */
  advance(ms: number): void {
    const end = this.now + ms;
    for (;;) {
      const due = this.#timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at || a.id - b.id)[0];
      if (!due) break;
      this.#timers = this.#timers.filter((t) => t !== due);
      this.now = Math.max(this.now, due.at);
      due.fn();
    }
    this.now = end;
  }
}
