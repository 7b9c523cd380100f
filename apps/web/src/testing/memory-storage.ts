/** A local-storage stand-in; `blocked` makes every access throw, as a browser with storage disabled does. */
export class MemoryStorage {
  readonly items = new Map<string, string>();
  blocked = false;

  private check() {
    if (this.blocked) throw new DOMException("The operation is insecure.", "SecurityError");
  }
  getItem(key: string): string | null {
    this.check();
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.check();
    this.items.set(key, value);
  }
  removeItem(key: string): void {
    this.check();
    this.items.delete(key);
  }
}
