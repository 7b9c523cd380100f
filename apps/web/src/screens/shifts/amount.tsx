import { MoneyText, NumberText } from "../../i18n/shown-text";

export function Figure({ label, minor, count, name }: { label: string; minor?: number; count?: number; name: string }) {
  return (
    <div className="wn-figure" data-figure={name}>
      <dt>{label}</dt>
      <dd>{minor !== undefined ? <MoneyText minor={minor} /> : <NumberText value={count ?? Number.NaN} />}</dd>
    </div>
  );
}
