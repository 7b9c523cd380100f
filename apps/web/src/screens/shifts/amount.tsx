import { formatMinor } from "../../i18n/number-format";

// An amount in minor units kept left to right inside any text direction.
export function Amount({ minor, language }: { minor: number; language: string }) {
  return <bdi dir="ltr">{formatMinor(minor, language)}</bdi>;
}

export function Figure({ label, minor, count, language, name }: { label: string; minor?: number; count?: number; language: string; name: string }) {
  return (
    <div className="wn-figure" data-figure={name}>
      <dt>{label}</dt>
      <dd>{minor !== undefined ? <Amount minor={minor} language={language} /> : <bdi dir="ltr">{count}</bdi>}</dd>
    </div>
  );
}
