// The shop's rules (enable, edit, delete), the dialog that makes or changes one and the alerts the till found.
import { Actions, Badge, Button, Card, DataTable, ListMore, ModalDialog, Notice } from "@wendrilo/ui";
import { useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { listMoreTexts, tableCountText } from "../../app/list-more-texts";
import { formatNumber } from "../../i18n/number-format";
import type { ListedAlert, RulesController } from "../../shop-rules/rules-controller";
import { EMPTY_FORM, RuleEditor, formOfRule, type RuleForm } from "./rule-editor";
import { DateTimeText } from "../../i18n/shown-text";

export function RulesView({ controller }: { controller: RulesController }) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  // The rule in the editor: null for a new one; the editor is closed while undefined.
  const [editing, setEditing] = useState<string | null | undefined>(undefined);
  const [form, setForm] = useState<RuleForm>(EMPTY_FORM);
  const open = (uid: string | null | undefined, filled: RuleForm) => {
    setEditing(uid);
    setForm(filled);
  };
  const done = () => open(undefined, EMPTY_FORM);
  const message = state.message;
  const trouble = message?.kind === "refused" || message?.kind === "failed" || message?.kind === "denied";
  const count = tableCountText(t, language);
  const figures = (alert: ListedAlert) =>
    Object.entries(alert.numbers)
      .map(([name, value]) => `${t(`rules.numbers.${name}`, { defaultValue: name })} ${formatNumber(value, language, { maximumFractionDigits: 3 })}`)
      .join(" · ");

  return (
    <div aria-busy={state.busy}>
      {message ? (
        <Notice tone={trouble ? "error" : "success"} data-message={message.kind}>
          {message.kind === "refused"
            ? t(`rules.refused.${message.reason}`)
            : message.kind === "failed"
              ? t("rules.failed")
              : message.kind === "denied"
                ? t(`denied.${message.action}`)
                : t(`rules.done.${message.kind}`)}
        </Notice>
      ) : null}
      {state.status === "failed" ? <Notice tone="error">{t("rules.loadFailed")}</Notice> : null}
      <Card
        title={t("rules.list")}
        actions={
          <Button variant="primary" onClick={() => open(null, EMPTY_FORM)}>
            {t("rules.new")}
          </Button>
        }
      >
        <div data-list="rules">
          <DataTable
            label={t("rules.list")}
            columns={[
              { key: "rule", header: t("rules.rule"), cell: (rule) => rule.sentence || t("rules.unknownRule") },
              { key: "cooldown", header: t("rules.cooldown"), align: "end", cell: (rule) => <bdi dir="ltr">{formatNumber(rule.cooldownHours, language)}</bdi> },
              { key: "state", header: t("rules.state"), cell: (rule) => <Badge tone={rule.enabled ? "success" : undefined}>{rule.enabled ? t("rules.on") : t("rules.off")}</Badge> },
            ]}
            rows={state.rules}
            rowKey={(rule) => rule.uid}
            rowData={(rule) => ({ "data-rule": rule.uid })}
            emptyText={t("rules.none")}
            countText={count}
            rowActions={{
              header: t("rules.actions"),
              cell: (rule) => (
                <Actions>
                  {rule.template ? (
                    <>
                      <Button variant="quiet" disabled={state.busy} onClick={() => void controller.setEnabled(rule.uid, !rule.enabled)}>
                        {rule.enabled ? t("rules.turnOff") : t("rules.turnOn")}
                      </Button>
                      <Button variant="quiet" onClick={() => open(rule.uid, formOfRule({ ...rule, template: rule.template! }))}>
                        {t("rules.editRule")}
                      </Button>
                    </>
                  ) : null}
                  <Button variant="quiet" disabled={state.busy} onClick={() => void controller.remove(rule.uid)}>
                    {t("rules.delete")}
                  </Button>
                </Actions>
              ),
            }}
          />
        </div>
      </Card>
      {editing === undefined ? null : (
        <ModalDialog title={editing ? t("rules.edit") : t("rules.new")} titleId="wn-rule-editor-title" onClose={done}>
          <RuleEditor controller={controller} categories={state.categories} busy={state.busy} editing={editing} form={form} onForm={setForm} onDone={done} />
        </ModalDialog>
      )}
      <Card title={t("rules.alerts")}>
        <div data-list="alerts">
          <DataTable
            label={t("rules.alerts")}
            columns={[
              { key: "at", header: t("rules.firedAt"), cell: (alert) => <DateTimeText at={alert.firedAt} /> },
              { key: "rule", header: t("rules.rule"), cell: (alert) => alert.sentence || t("rules.unknownRule") },
              { key: "subject", header: t("rules.subject"), cell: (alert) => alert.subjectLabel },
              { key: "figures", header: t("rules.figures"), cell: (alert) => <bdi>{figures(alert)}</bdi> },
            ]}
            rows={state.alerts}
            rowKey={(alert) => alert.uid}
            emptyText={t("rules.noAlerts")}
          />
          <ListMore {...listMoreTexts(t, language, state.alerts.length, state.alertsTotal)} busy={state.busy} onMore={() => void controller.showMoreAlerts()} />
        </div>
      </Card>
    </div>
  );
}
