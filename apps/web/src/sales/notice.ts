/** What the selling screen tells the cashier: a text key and the values it names. */
export interface Notice {
  readonly key: string;
  readonly values?: Readonly<Record<string, string | number>>;
}
