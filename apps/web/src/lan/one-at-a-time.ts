import type { ObservableState } from "../common/observable-state";

/**
 * Runs one change of a panel at a time under its busy flag. A call that rejects clears the flag and
 * shows nothing more: the panel keeps what it showed.
 */
export async function oneAtATime(state: ObservableState<{ busy: boolean }>, work: () => Promise<void>): Promise<void> {
  if (state.get().busy) return;
  state.set({ busy: true });
  try {
    await work();
  } catch {
    // Nothing more to show.
  } finally {
    state.set({ busy: false });
  }
}
