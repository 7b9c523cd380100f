// The week of one branch: staff by day with start and end times; shifts added and removed, then saved.
import { Actions, Button, Card, DataTable, FormGrid, Notice, SelectField, TextField } from "@wendrilo/ui";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import type { RosterController, RosterView } from "../../staff/roster/roster-controller";
import { WEEK_DAYS, validEntry, type RosterEntry, type WeekDay } from "../../staff/roster/roster-document";
import { staffLabel } from "../../app/staff-label";

export function WeekTable({ entries, names }: { entries: readonly RosterEntry[]; names: ReadonlyMap<string, string> }) {
  const { t } = useTranslation();
  const people = [...new Set(entries.map((e) => e.staffUid))];
  const times = (uid: string, day: WeekDay) =>
    entries
      .filter((e) => e.staffUid === uid && e.day === day)
      .map((e) => `${e.start}–${e.end}`)
      .join(", ");
  return (
    <div className="wn-roster-week">
      <DataTable
        label={t("roster.tab.week")}
        columns={[
          { key: "name", header: t("settings.staff.name"), cell: (uid: string) => staffLabel(t, names, uid) },
          ...WEEK_DAYS.map((day) => ({ key: day, header: t(`roster.days.${day}`), cell: (uid: string) => <bdi dir="ltr">{times(uid, day)}</bdi> })),
        ]}
        rows={people}
        rowKey={(uid) => uid}
        emptyText={t("roster.empty")}
      />
    </div>
  );
}

export function RosterWeek({ view, branchUid, controller, onSaved }: { view: RosterView; branchUid: string; controller: RosterController; onSaved: () => void }) {
  const { t } = useTranslation();
  const [entries, setEntries] = useState<RosterEntry[]>([]);
  // The stored week again whenever it is read anew (after a save here or in setup).
  useEffect(() => setEntries([...(view.roster?.branches[branchUid] ?? [])]), [view, branchUid]);
  const [draft, setDraft] = useState({ staffUid: view.members[0]?.uid ?? "", day: "sat" as WeekDay, start: "09:00", end: "17:00" });
  const [status, setStatus] = useState<{ text: string; trouble: boolean } | null>(null);
  const names = new Map(view.members.map((m) => [m.uid, m.name]));
  const add = () => {
    const entry = { ...draft };
    if (!validEntry(entry)) return setStatus({ text: t("roster.refused.entries"), trouble: true });
    setEntries([...entries, entry]);
    setStatus(null);
  };
  return (
    <div>
      {status ? <Notice tone={status.trouble ? "error" : "success"}>{status.text}</Notice> : null}
      <WeekTable entries={entries} names={names} />
      <ul>
        {entries.map((entry, index) => (
          <li key={`${entry.day}-${entry.staffUid}-${entry.start}-${index}`}>
            <Button variant="quiet" onClick={() => setEntries(entries.filter((_, i) => i !== index))}>
              {t("roster.removeOf", { name: staffLabel(t, names, entry.staffUid), day: t(`roster.days.${entry.day}`), start: entry.start, end: entry.end })}
            </Button>
          </li>
        ))}
      </ul>
      <Card title={t("roster.addShift")}>
        <form
          aria-label={t("roster.addShift")}
          onSubmit={(event) => {
            event.preventDefault();
            add();
          }}
        >
          <FormGrid>
            <SelectField label={t("settings.staff.name")} value={draft.staffUid} onChange={(staffUid) => setDraft({ ...draft, staffUid })}>
              {view.members.map((m) => (
                <option key={m.uid} value={m.uid}>
                  {m.name}
                </option>
              ))}
            </SelectField>
            <SelectField label={t("roster.day")} value={draft.day} onChange={(day) => setDraft({ ...draft, day: day as WeekDay })}>
              {WEEK_DAYS.map((day) => (
                <option key={day} value={day}>
                  {t(`roster.days.${day}`)}
                </option>
              ))}
            </SelectField>
            <TextField label={t("roster.start")} type="time" dir="ltr" value={draft.start} onChange={(start) => setDraft({ ...draft, start })} />
            <TextField label={t("roster.end")} type="time" dir="ltr" value={draft.end} onChange={(end) => setDraft({ ...draft, end })} />
          </FormGrid>
          <Actions>
            <Button type="submit">{t("roster.addShift")}</Button>
          </Actions>
        </form>
      </Card>
      <Actions>
        <Button
          variant="primary"
          onClick={() =>
            controller.saveWeek(branchUid, entries).then(
              (result) => {
                setStatus(result.ok ? { text: t("roster.saved"), trouble: false } : { text: t(`roster.refused.${result.reason}`), trouble: true });
                if (result.ok) onSaved();
              },
              (error: unknown) => setStatus({ text: failureText(t, error, "settings.saveFailed"), trouble: true }),
            )
          }
        >
          {t("roster.saveWeek")}
        </Button>
      </Actions>
    </div>
  );
}
