// The statement driver under its old name and path, which code written before the rename still imports;
// it goes once those imports name statement-driver.ts.
export type { Row, SqlValue, StatementDriver as SqliteDriver } from "./statement-driver";
