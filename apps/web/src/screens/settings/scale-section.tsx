// Settings → scale: the shop's own scale-label layouts, added and removed; the list is stored only
// when every layout passes the check.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { ScaleLayout } from "../../sales/scale-label";
import type { ScaleSaveResult } from "./scale-controller";
import { useLoad } from "./use-load";
import { failureText } from "../../app/denied-text";
import { Ltr } from "../../i18n/shown-text";
import { Actions, Button, Checkbox, DataTable, FormGrid, latinDigits, ModalDialog, Notice, NumberField, SelectField, TextField, Toolbar } from "@wendrilo/ui";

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
  prefixes: latinDigits(draft.prefixes).split(/[\s,،]+/).filter((p) => p !== ""),
  itemStart: Number(latinDigits(draft.itemStart)),
  itemLength: Number(latinDigits(draft.itemLength)),
  valueStart: Number(latinDigits(draft.valueStart)),
  valueLength: Number(latinDigits(draft.valueLength)),
  value: draft.value,
  decimals: Number(latinDigits(draft.decimals)),
  checkDigit: draft.checkDigit,
});

export function ScaleSection({ model }: { model: ScaleSectionModel }) {
  const { t } = useTranslation();
  const id = useId();
  const [loaded, reload] = useLoad(model.load);
  const [layouts, setLayouts] = useState<ScaleLayout[] | null>(null);
  const [draft, setDraft] = useState<Draft | null>(null);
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
          setDraft(null);
          reload();
        } else setStatus(t("settings.scale.invalid", { names: result.invalid.join("، ") || "—" }));
      },
      (error: unknown) => setStatus(failureText(t, error, "settings.saveFailed")),
    );
  };
  const change = (patch: Partial<Draft>) => draft && setDraft({ ...draft, ...patch });

  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.scale")}</h2>
      <Toolbar>
        <p className="wn-muted">{t("settings.scale.hint")}</p>
        <Actions>
          <Button
            variant="primary"
            onClick={() => {
              setStatus("");
              setDraft(EMPTY);
            }}
          >
            {t("settings.scale.new")}
          </Button>
        </Actions>
      </Toolbar>
      <DataTable
        label={t("settings.sections.scale")}
        columns={[
          { key: "name", header: t("settings.scale.name"), cell: (layout) => <bdi>{layout.name}</bdi> },
          { key: "prefixes", header: t("settings.scale.prefixesShort"), cell: (layout) => <Ltr>{layout.prefixes.join("، ")}</Ltr> },
          { key: "item", header: t("settings.scale.itemPlace"), cell: (layout) => t("settings.scale.place", { start: layout.itemStart, length: layout.itemLength }) },
          { key: "value", header: t("settings.scale.valuePlace"), cell: (layout) => t("settings.scale.place", { start: layout.valueStart, length: layout.valueLength }) },
          { key: "kind", header: t("settings.scale.value"), cell: (layout) => t(`settings.scale.${layout.value}`) },
        ]}
        rows={layouts}
        rowKey={(layout) => layout.name}
        emptyText={t("settings.scale.none")}
        rowActions={{
          header: t("settings.scale.removeHeader"),
          cell: (layout) => (
            <Button variant="quiet" onClick={() => store(layouts.filter((l) => l !== layout))}>
              {t("settings.scale.removeOf", { name: layout.name })}
            </Button>
          ),
        }}
      />
      {status && draft === null ? <Notice>{status}</Notice> : null}
      {draft ? (
        <ModalDialog title={t("settings.scale.new")} titleId={`${id}-editor`} onClose={() => setDraft(null)} onConfirm={() => store([...layouts, layoutOf(draft)])}>
          <FormGrid>
            <TextField label={t("settings.scale.name")} dir="ltr" value={draft.name} maxLength={40} autoFocus onChange={(name) => change({ name })} />
            <TextField label={t("settings.scale.prefixes")} dir="ltr" inputMode="numeric" value={draft.prefixes} onChange={(prefixes) => change({ prefixes })} />
            {NUMBERS.map((name) => (
              <NumberField key={name} label={t(`settings.scale.${name}`)} inputMode="numeric" value={draft[name]} onChange={(value) => change({ [name]: value })} />
            ))}
            <SelectField label={t("settings.scale.value")} value={draft.value} onChange={(value) => change({ value: value as Draft["value"] })}>
              <option value="weight">{t("settings.scale.weight")}</option>
              <option value="price">{t("settings.scale.price")}</option>
            </SelectField>
            <Checkbox label={t("settings.scale.checkDigit")} className="wn-wide" checked={draft.checkDigit} onChange={(checkDigit) => change({ checkDigit })} />
          </FormGrid>
          {status ? <Notice tone="error">{status}</Notice> : null}
          <Actions>
            <Button type="submit" variant="primary">
              {t("settings.scale.add")}
            </Button>
            <Button onClick={() => setDraft(null)}>{t("settings.cancel")}</Button>
          </Actions>
        </ModalDialog>
      ) : null}
    </section>
  );
}
