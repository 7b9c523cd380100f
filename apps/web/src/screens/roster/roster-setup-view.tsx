// Setup: three questions asked one at a time, answered by typing or (where the web view offers it)
// by speaking, turned into a week the manager reviews and saves.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import type { StaffMemberRow } from "../../staff/members/staff-members";
import type { RosterSaveResult } from "../../staff/roster/roster-controller";
import { timeOf, type RosterEntry } from "../../staff/roster/roster-document";
import { buildWeek, readNames, readOpeningHours, readShiftChanges, type SetupWeek } from "../../staff/roster/roster-setup";
import { WeekTable } from "./roster-week";
import { listenOnce, speechRecognition } from "./speech";

const QUESTIONS = ["hours", "shifts", "people"] as const;

export function RosterSetup({ members, save, onSaved }: { members: readonly StaffMemberRow[]; save: (entries: readonly RosterEntry[]) => Promise<RosterSaveResult>; onSaved: () => void }) {
  const { t, i18n } = useTranslation();
  const id = useId();
  const [step, setStep] = useState(0);
  const [answers, setAnswers] = useState(["", "", ""]);
  const [week, setWeek] = useState<SetupWeek | null>(null);
  const [status, setStatus] = useState("");
  const Recognizer = speechRecognition();
  const question = QUESTIONS[step];

  const next = () => {
    const hours = readOpeningHours(answers[0]!);
    if (step === 0 && !hours) return setStatus(t("roster.setup.unread.hours"));
    const changes = hours && readShiftChanges(answers[1]!, hours);
    if (step === 1 && !changes) return setStatus(t("roster.setup.unread.shifts"));
    if (step === 2) {
      const names = readNames(answers[2]!);
      if (names.length === 0 || !hours || !changes) return setStatus(t("roster.setup.unread.people"));
      setWeek(buildWeek(hours, changes, names, members));
    }
    setStatus("");
    setStep(step + 1);
  };
  const answer = (text: string) => setAnswers(answers.map((a, i) => (i === step ? text : a)));

  if (question === undefined && week) {
    const names = new Map(members.map((m) => [m.uid, m.name]));
    return (
      <div>
        <h2>{t("roster.setup.review")}</h2>
        <WeekTable entries={week.entries} names={names} />
        {week.unknown.length > 0 ? <p className="wn-notice">{t("roster.setup.unknown", { names: week.unknown.join("، ") })}</p> : null}
        <div className="wn-actions">
          <button
            type="button"
            className="wn-button wn-primary"
            disabled={week.entries.length === 0}
            onClick={() =>
              save(week.entries).then(
                (result) => (result.ok ? onSaved() : setStatus(t(`roster.refused.${result.reason}`))),
                (error: unknown) => setStatus(failureText(t, error, "settings.saveFailed")),
              )
            }
          >
            {t("roster.setup.save")}
          </button>
          <button
            type="button"
            className="wn-button"
            onClick={() => {
              setStep(0);
              setWeek(null);
            }}
          >
            {t("roster.setup.again")}
          </button>
        </div>
        <p role="status">{status}</p>
      </div>
    );
  }
  if (question === undefined) return null;
  return (
    <form
      className="wn-form"
      onSubmit={(event) => {
        event.preventDefault();
        next();
      }}
    >
      <p>{t("roster.setup.step", { step: step + 1, of: QUESTIONS.length })}</p>
      <Understood answers={answers} step={step} />
      <label htmlFor={`${id}-answer`}>{t(`roster.setup.questions.${question}`)}</label>
      <input key={question} id={`${id}-answer`} autoFocus value={answers[step]} maxLength={500} placeholder={t(`roster.setup.examples.${question}`)} onChange={(e) => answer(e.target.value)} />
      <div className="wn-actions">
        {Recognizer ? (
          <button type="button" className="wn-button" onClick={() => void listenOnce(Recognizer, i18n.language).then((heard) => heard && answer(heard))}>
            {t("roster.setup.speak")}
          </button>
        ) : null}
        {step > 0 ? (
          <button type="button" className="wn-button" onClick={() => setStep(step - 1)}>
            {t("roster.setup.back")}
          </button>
        ) : null}
        <button type="submit" className="wn-button wn-primary">
          {t("roster.setup.next")}
        </button>
      </div>
      <p role="status">{status}</p>
    </form>
  );
}

/** What the earlier answers were read as, so a misread hour is seen before the week is built. */
function Understood({ answers, step }: { answers: readonly string[]; step: number }) {
  const { t, i18n } = useTranslation();
  const hours = step > 0 ? readOpeningHours(answers[0]!) : null;
  if (!hours) return null;
  const changes = step > 1 ? readShiftChanges(answers[1]!, hours) : null;
  const list = (items: string[]) => new Intl.ListFormat(i18n.language, { type: "conjunction" }).format(items);
  return (
    <ul aria-label={t("roster.setup.understood.title")}>
      <li>
        {t("roster.setup.understood.hours", {
          days: list(hours.days.map((day) => t(`roster.days.${day}`))),
          open: timeOf(hours.open),
          close: timeOf(hours.close),
        })}
      </li>
      {changes ? (
        <li>{changes.length === 0 ? t("roster.setup.understood.oneShift") : t("roster.setup.understood.changes", { times: list(changes.map(timeOf)) })}</li>
      ) : null}
    </ul>
  );
}
