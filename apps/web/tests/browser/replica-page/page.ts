// A bare page that hands the browser driver to the test that drives it.
import { createWorkerSqliteDriver } from "../../../src/local-db/browser/worker-driver";

Object.assign(globalThis, { createWorkerSqliteDriver, replicaPageReady: true });
