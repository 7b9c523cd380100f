import type { ReactNode } from "react";

// The frame of every gate: one centred card with a heading.
export function FullScreen({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <main className="wn-gate" id="wn-main">
      <section className="wn-card" aria-labelledby="wn-gate-title">
        <h1 id="wn-gate-title">{title}</h1>
        {children}
      </section>
    </main>
  );
}
