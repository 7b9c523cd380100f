import { formatMinor } from "../../i18n/number-format";
import type { Money } from "../../common/money";

// An amount kept left to right inside any text direction.
export function MoneyText({ value, language }: { value: Money; language: string }) {
  return <bdi dir="ltr">{formatMinor(value.amount, language)}</bdi>;
}
