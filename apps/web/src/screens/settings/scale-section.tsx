// Settings → scale: the shop's own scale-label layouts, added and removed; the list is stored only
// when every layout passes the check.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ScaleLayout } from "../../sales/scale-label";
import type { ScaleSaveResult } from "./scale-controller";
import { useLoad } from "./use-load";
import { failureText } from "../../app/denied-text";

export interface ScaleSectionModel {
  load(): Promise<ScaleLayout[]>;
  save(layouts: readonly ScaleLayout[]): Promise<ScaleSaveResult>;
}

interface Draft {
  name: string;
  prefixes: string;
  itemStart: string;
  itemLength: string;
  valueStart: string;
  valueLength: string;
  value: "price" | "weight";
  decimals: string;
  checkDigit: boolean;
}

const EMPTY: Draft = { name: "", prefixes: "", itemStart: "2", itemLength: "5", valueStart: "7", valueLength: "5", value: "weight", decimals: "3", checkDigit: true };
const NUMBERS = ["itemStart", "itemLength", "valueStart", "valueLength", "decimals"] as const;

const layoutOf = (draft: Draft): ScaleLayout => ({
  name: draft.name.trim(),
  prefixes: draft.prefixes.split(/[\s,،]+/).filter((p) => p !== ""),
  itemStart: Number(draft.itemStart),
  itemLength: Number(draft.itemLength),
  valueStart: Number(draft.valueStart),
  valueLength: Number(draft.valueLength),
  value: draft.value,
  decimals: Number(draft.decimals),
  checkDigit: draft.checkDigit,
});

export function ScaleSection({ model }: { model: ScaleSectionModel }) {
  const { t } = useTranslation();
  const id = useId();
  const [loaded, reload] = useLoad(model.load);
  const [layouts, setLayouts] = useState<ScaleLayout[] | null>(null);
  const [draft, setDraft] = useState<Draft>(EMPTY);
  const [status, setStatus] = useState<string>("");
  useEffect(() => {
    if (loaded.state === "ready") setLayouts(loaded.value);
  }, [loaded]);

  if (loaded.state === "loading" || layouts === null) return <p role="status">{t("settings.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  const store = (next: ScaleLayout[]) => {
    model.save(next).then(
      (result) => {
        if (result.ok) {
          setStatus(t("settings.scale.saved"));
          setDraft(EMPTY);
          reload();
        } else setStatus(t("settings.scale.invalid", { names: result.invalid.join("، ") || "—" }));
      },
      (error: unknown) => setStatus(failureText(t, error, "settings.saveFailed")),
    );
  };
  const field = (name: string) => `${id}-${name}`;

  return (
    <section aria-labelledby={field("title")} className="wn-settings-section">
      <h2 id={field("title")}>{t("settings.sections.scale")}</h2>
      <p>{t("settings.scale.hint")}</p>
      <ul>
        {layouts.map((layout) => (
          <li key={layout.name}>
            <span dir="ltr">
              {layout.name} · {layout.prefixes.join("/")} · {layout.itemStart}+{layout.itemLength} · {layout.valueStart}+{layout.valueLength}
            </span>{" "}
            {t(`settings.scale.${layout.value}`)}{" "}
            <button type="button" className="wn-link" onClick={() => store(layouts.filter((l) => l !== layout))}>
              {t("settings.scale.removeOf", { name: layout.name })}
            </button>
          </li>
        ))}
      </ul>
      <form
        className="wn-form"
        aria-label={t("settings.scale.add")}
        onSubmit={(event) => {
          event.preventDefault();
          store([...layouts, layoutOf(draft)]);
        }}
      >
        <div className="wn-field">
          <label htmlFor={field("name")}>{t("settings.scale.name")}</label>
          <input id={field("name")} dir="ltr" value={draft.name} maxLength={40} onChange={(e) => setDraft({ ...draft, name: e.target.value })} />
        </div>
        <div className="wn-field">
          <label htmlFor={field("prefixes")}>{t("settings.scale.prefixes")}</label>
          <input id={field("prefixes")} dir="ltr" inputMode="numeric" value={draft.prefixes} onChange={(e) => setDraft({ ...draft, prefixes: e.target.value })} />
        </div>
        {NUMBERS.map((name) => (
          <div className="wn-field" key={name}>
            <label htmlFor={field(name)}>{t(`settings.scale.${name}`)}</label>
            <input id={field(name)} dir="ltr" inputMode="numeric" value={draft[name]} onChange={(e) => setDraft({ ...draft, [name]: e.target.value })} />
          </div>
        ))}
        <div className="wn-field">
          <label htmlFor={field("value")}>{t("settings.scale.value")}</label>
          <select id={field("value")} value={draft.value} onChange={(e) => setDraft({ ...draft, value: e.target.value as Draft["value"] })}>
            <option value="weight">{t("settings.scale.weight")}</option>
            <option value="price">{t("settings.scale.price")}</option>
          </select>
        </div>
        <label>
          <input type="checkbox" checked={draft.checkDigit} onChange={(e) => setDraft({ ...draft, checkDigit: e.target.checked })} />
          {t("settings.scale.checkDigit")}
        </label>
        <button type="submit" className="wn-button wn-primary">
          {t("settings.scale.add")}
        </button>
      </form>
      <p role="status">{status}</p>
    </section>
  );
}
