// The selling code's old import path of the statement driver; it goes once sales/ imports statement-driver.ts.
export type { Row, SqlValue, StatementDriver as SqliteDriver } from "./statement-driver";
