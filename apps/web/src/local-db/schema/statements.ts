import { REPLICA_DDL } from "../replica-ddl.generated";

/** Splits a schema text into its statements; "." separates them. */
export const splitDdl = (text: string): string[] => text.split(".").map((s) => s.trim());

/** The main schema's statements, in the order they are applied. */
export const replicaStatements = (): string[] => splitDdl(REPLICA_DDL);
