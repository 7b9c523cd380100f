import { useHostRuntime } from "../platform/runtime-context";

// The frame the routed screens will fill; for now it shows that the application has started.
export function App() {
  const { runtime } = useHostRuntime();
  return (
    <main className="wn-app" data-host={runtime?.kind ?? "pending"}>
      <h1>ويندريلو</h1>
    </main>
  );
}
