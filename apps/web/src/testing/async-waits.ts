// Screen tests wait for answers of real processes (the native harness, the cloud stand-in). On a busy machine
// those outlast Testing Library's default wait of one second without anything being wrong; a real fault still
// fails, only later. Only screen tests (a DOM environment) use it: the others do not pay for loading it.
export {};

if (typeof document !== "undefined") {
  const { configure } = await import("@testing-library/react");
  configure({ asyncUtilTimeout: 10_000 });
}
