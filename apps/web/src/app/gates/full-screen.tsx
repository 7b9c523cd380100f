import type { ReactNode } from "react";
import { useHostRuntime } from "../../platform/runtime-context";

// The frame of every gate: one centred card with a heading.
export function FullScreen({ title, children }: { title: string; children?: ReactNode }) {
  // Which host the page found itself in, for support and for the browser tests.
  const { runtime } = useHostRuntime();
  return (
    <main className="wn-gate" id="wn-main" data-host={runtime?.kind ?? "pending"}>
      <section className="wn-card" aria-labelledby="wn-gate-title">
        <h1 id="wn-gate-title">{title}</h1>
        {children}
      </section>
    </main>
  );
}
