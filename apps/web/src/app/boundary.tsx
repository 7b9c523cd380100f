import { Component, type ErrorInfo, type ReactNode } from "react";
import { logWarning } from "../common/log";
import { ChunkLoadError } from "./routes/lazy-screen";

interface BoundaryProps {
  children: ReactNode;
  // What to show instead of the failed part; told whether its files failed to load.
  fallback: (failure: { chunk: boolean; retry: () => void }) => ReactNode;
  // A new key starts over (another screen was opened).
  resetKey?: string;
}

interface BoundaryState {
  error: unknown;
  key: string | undefined;
}

// Holds a failure inside one part of the page so the rest keeps running.
export class Boundary extends Component<BoundaryProps, BoundaryState> {
  override state: BoundaryState = { error: null, key: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<BoundaryState> {
    return { error };
  }

  static getDerivedStateFromProps(props: BoundaryProps, state: BoundaryState): Partial<BoundaryState> | null {
    return props.resetKey !== state.key ? { error: null, key: props.resetKey } : null;
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    logWarning(`a part of the page failed${info.componentStack ?? ""}`, error);
  }

  override render(): ReactNode {
    if (this.state.error === null) return this.props.children;
    return this.props.fallback({
      chunk: this.state.error instanceof ChunkLoadError,
      retry: () => this.setState({ error: null }),
    });
  }
}
