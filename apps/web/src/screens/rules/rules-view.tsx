// The shop's rules (enable, edit, delete), the form that makes them and the alerts the till found.
import { useState, useSyncExternalStore } from "react";
import { useTranslation } from "react-i18next";
import { formatNumber } from "../../i18n/number-format";
import type { ListedAlert, RulesController } from "../../shop-rules/rules-controller";
import { EMPTY_FORM, RuleEditor, formOfRule, type RuleForm } from "./rule-editor";
import { DateTimeText } from "../../i18n/shown-text";

function AlertLine({ alert }: { alert: ListedAlert }) {
  const { t, i18n } = useTranslation();
  const numbers = Object.entries(alert.numbers)
    .map(([name, value]) => `${t(`rules.numbers.${name}`, { defaultValue: name })} ${formatNumber(value, i18n.language, { maximumFractionDigits: 3 })}`)
    .join(" · ");
  return (
    <tr>
      <td>
        <DateTimeText at={alert.firedAt} />
      </td>
      <td>{alert.sentence || t("rules.unknownRule")}</td>
      <td>{alert.subjectLabel}</td>
      <td>
        <bdi>{numbers}</bdi>
      </td>
    </tr>
  );
}

export function RulesView({ controller }: { controller: RulesController }) {
  const { t } = useTranslation();
  const state = useSyncExternalStore(controller.subscribe, controller.getState);
  const [editing, setEditing] = useState<string | null>(null);
  const [form, setForm] = useState<RuleForm>(EMPTY_FORM);
  const done = () => {
    setEditing(null);
    setForm(EMPTY_FORM);
  };
  const message = state.message;
  const trouble = message?.kind === "refused" || message?.kind === "failed" || message?.kind === "denied";

  return (
    <div aria-busy={state.busy}>
      {message ? (
        <p className={trouble ? "wn-error" : "wn-notice"} role={trouble ? "alert" : "status"} data-message={message.kind}>
          {message.kind === "refused"
            ? t(`rules.refused.${message.reason}`)
            : message.kind === "failed"
              ? t("rules.failed")
              : message.kind === "denied"
                ? t(`denied.${message.action}`)
                : t(`rules.done.${message.kind}`)}
        </p>
      ) : null}
      {state.status === "failed" ? <p role="alert">{t("rules.loadFailed")}</p> : null}
      <h2>{t("rules.list")}</h2>
      {state.rules.length === 0 ? (
        <p>{t("rules.none")}</p>
      ) : (
        <table className="wn-table" data-list="rules">
          <thead>
            <tr>
              <th scope="col">{t("rules.rule")}</th>
              <th scope="col">{t("rules.cooldown")}</th>
              <th scope="col">{t("rules.state")}</th>
              <th scope="col">{t("rules.actions")}</th>
            </tr>
          </thead>
          <tbody>
            {state.rules.map((rule) => (
              <tr key={rule.uid} data-rule={rule.uid}>
                <td>{rule.sentence || t("rules.unknownRule")}</td>
                <td>
                  <bdi dir="ltr">{rule.cooldownHours}</bdi>
                </td>
                <td>{rule.enabled ? t("rules.on") : t("rules.off")}</td>
                <td>
                  {rule.template ? (
                    <>
                      <button type="button" className="wn-button" disabled={state.busy} onClick={() => void controller.setEnabled(rule.uid, !rule.enabled)}>
                        {rule.enabled ? t("rules.turnOff") : t("rules.turnOn")}
                      </button>
                      <button
                        type="button"
                        className="wn-button"
                        onClick={() => {
                          setEditing(rule.uid);
                          setForm(formOfRule({ ...rule, template: rule.template! }));
                        }}
                      >
                        {t("rules.editRule")}
                      </button>
                    </>
                  ) : null}
                  <button type="button" className="wn-button" disabled={state.busy} onClick={() => void controller.remove(rule.uid)}>
                    {t("rules.delete")}
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <h2>{editing ? t("rules.edit") : t("rules.new")}</h2>
      <RuleEditor controller={controller} categories={state.categories} busy={state.busy} editing={editing} form={form} onForm={setForm} onDone={done} />
      <h2>{t("rules.alerts")}</h2>
      {state.alerts.length === 0 ? (
        <p>{t("rules.noAlerts")}</p>
      ) : (
        <table className="wn-table" data-list="alerts">
          <thead>
            <tr>
              <th scope="col">{t("rules.firedAt")}</th>
              <th scope="col">{t("rules.rule")}</th>
              <th scope="col">{t("rules.subject")}</th>
              <th scope="col">{t("rules.figures")}</th>
            </tr>
          </thead>
          <tbody>
            {state.alerts.map((alert) => (
              <AlertLine key={alert.uid} alert={alert} />
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
