// Sync misbehaviour that tests switch on: whole push batches refused for one
// event the refusal does not name, and pulls that ask the device to start over.
export class SyncControls {
  // Event id → the refusal a batch containing it gets.
  readonly refusedEvents = new Map<string, { status: number; message: string }>();
  // Tenant uid → pulls still to answer with resyncRequired.
  readonly resyncs = new Map<string, number>();

  clear(): void {
    this.refusedEvents.clear();
    this.resyncs.clear();
  }

  // The refusal for a batch, if any of its events is refused.
  refusalFor(events: unknown[]): { status: number; message: string } | null {
    for (const event of events) {
      const id = typeof event === "object" && event !== null ? (event as Record<string, unknown>).eventId : undefined;
      const refusal = typeof id === "string" ? this.refusedEvents.get(id) : undefined;
      if (refusal) return refusal;
    }
    return null;
  }

  takeResync(tenantUid: string): boolean {
    const left = this.resyncs.get(tenantUid) ?? 0;
    if (left <= 0) return false;
    if (left === 1) this.resyncs.delete(tenantUid);
    else this.resyncs.set(tenantUid, left - 1);
    return true;
  }
}
