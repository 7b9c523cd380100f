// Setup: three questions asked one at a time, answered by typing or (where the web view offers it)
// by speaking, turned into a week the manager reviews and saves.
import { Actions, Button, Card, FormGrid, Notice, TextField } from "@wendrilo/ui";
import { useState } from "react";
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
      <Card title={t("roster.setup.review")}>
        <WeekTable entries={week.entries} names={names} />
        {week.unknown.length > 0 ? <Notice tone="warning">{t("roster.setup.unknown", { names: week.unknown.join("، ") })}</Notice> : null}
        <Actions>
          <Button
            variant="primary"
            disabled={week.entries.length === 0}
            onClick={() =>
              save(week.entries).then(
                (result) => (result.ok ? onSaved() : setStatus(t(`roster.refused.${result.reason}`))),
                (error: unknown) => setStatus(failureText(t, error, "settings.saveFailed")),
              )
            }
          >
            {t("roster.setup.save")}
          </Button>
          <Button
            onClick={() => {
              setStep(0);
              setWeek(null);
            }}
          >
            {t("roster.setup.again")}
          </Button>
        </Actions>
        {status ? <Notice tone="error">{status}</Notice> : null}
      </Card>
    );
  }
  if (question === undefined) return null;
  return (
    <Card title={t("roster.setup.step", { step: step + 1, of: QUESTIONS.length })}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          next();
        }}
      >
        <Understood answers={answers} step={step} />
        <FormGrid>
          <TextField
            key={question}
            className="wn-wide"
            label={t(`roster.setup.questions.${question}`)}
            autoFocus
            value={answers[step]!}
            maxLength={500}
            placeholder={t(`roster.setup.examples.${question}`)}
            onChange={answer}
          />
        </FormGrid>
        <Actions>
          <Button type="submit" variant="primary">
            {t("roster.setup.next")}
          </Button>
          {step > 0 ? <Button onClick={() => setStep(step - 1)}>{t("roster.setup.back")}</Button> : null}
          {Recognizer ? (
            <Button onClick={() => void listenOnce(Recognizer, i18n.language).then((heard) => heard && answer(heard))}>{t("roster.setup.speak")}</Button>
          ) : null}
        </Actions>
        {status ? <Notice>{status}</Notice> : null}
      </form>
    </Card>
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
