// The week of one branch: staff by day with start and end times; shifts added and removed, then saved.
import { useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import type { RosterController, RosterView } from "../../staff/roster/roster-controller";
import { WEEK_DAYS, validEntry, type RosterEntry, type WeekDay } from "../../staff/roster/roster-document";
import { staffLabel } from "../../app/staff-label";

export function WeekTable({ entries, names }: { entries: readonly RosterEntry[]; names: ReadonlyMap<string, string> }) {
  const { t } = useTranslation();
  const people = [...new Set(entries.map((e) => e.staffUid))];
  return (
    <table className="wn-roster-week">
      <thead>
        <tr>
          <th scope="col">{t("settings.staff.name")}</th>
          {WEEK_DAYS.map((day) => (
            <th scope="col" key={day}>
              {t(`roster.days.${day}`)}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {people.map((uid) => (
          <tr key={uid}>
            <th scope="row">{names.get(uid) ?? uid}</th>
            {WEEK_DAYS.map((day) => (
              <td key={day} dir="ltr">
                {entries
                  .filter((e) => e.staffUid === uid && e.day === day)
                  .map((e) => `${e.start}–${e.end}`)
                  .join(", ")}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function RosterWeek({ view, branchUid, controller, onSaved }: { view: RosterView; branchUid: string; controller: RosterController; onSaved: () => void }) {
  const { t } = useTranslation();
  const id = useId();
  const [entries, setEntries] = useState<RosterEntry[]>([]);
  // The stored week again whenever it is read anew (after a save here or in setup).
  useEffect(() => setEntries([...(view.roster?.branches[branchUid] ?? [])]), [view, branchUid]);
  const [draft, setDraft] = useState({ staffUid: view.members[0]?.uid ?? "", day: "sat" as WeekDay, start: "09:00", end: "17:00" });
  const [status, setStatus] = useState("");
  const names = new Map(view.members.map((m) => [m.uid, m.name]));
  const field = (name: string) => `${id}-${name}`;
  const add = () => {
    const entry = { ...draft };
    if (!validEntry(entry)) return setStatus(t("roster.refused.entries"));
    setEntries([...entries, entry]);
    setStatus("");
  };
  return (
    <div>
      <WeekTable entries={entries} names={names} />
      <ul>
        {entries.map((entry, index) => (
          <li key={`${entry.day}-${entry.staffUid}-${entry.start}-${index}`}>
            <button type="button" className="wn-link" onClick={() => setEntries(entries.filter((_, i) => i !== index))}>
              {t("roster.removeOf", { name: staffLabel(t, names, entry.staffUid), day: t(`roster.days.${entry.day}`), start: entry.start, end: entry.end })}
            </button>
          </li>
        ))}
      </ul>
      <form
        className="wn-form"
        aria-label={t("roster.addShift")}
        onSubmit={(event) => {
          event.preventDefault();
          add();
        }}
      >
        <div className="wn-field">
          <label htmlFor={field("staff")}>{t("settings.staff.name")}</label>
          <select id={field("staff")} value={draft.staffUid} onChange={(e) => setDraft({ ...draft, staffUid: e.target.value })}>
            {view.members.map((m) => (
              <option key={m.uid} value={m.uid}>
                {m.name}
              </option>
            ))}
          </select>
        </div>
        <div className="wn-field">
          <label htmlFor={field("day")}>{t("roster.day")}</label>
          <select id={field("day")} value={draft.day} onChange={(e) => setDraft({ ...draft, day: e.target.value as WeekDay })}>
            {WEEK_DAYS.map((day) => (
              <option key={day} value={day}>
                {t(`roster.days.${day}`)}
              </option>
            ))}
          </select>
        </div>
        <div className="wn-field">
          <label htmlFor={field("start")}>{t("roster.start")}</label>
          <input id={field("start")} type="time" dir="ltr" value={draft.start} onChange={(e) => setDraft({ ...draft, start: e.target.value })} />
        </div>
        <div className="wn-field">
          <label htmlFor={field("end")}>{t("roster.end")}</label>
          <input id={field("end")} type="time" dir="ltr" value={draft.end} onChange={(e) => setDraft({ ...draft, end: e.target.value })} />
        </div>
        <button type="submit" className="wn-button">
          {t("roster.addShift")}
        </button>
      </form>
      <button
        type="button"
        className="wn-button wn-primary"
        onClick={() =>
          controller.saveWeek(branchUid, entries).then(
            (result) => {
              setStatus(t(result.ok ? "roster.saved" : `roster.refused.${result.reason}`));
              if (result.ok) onSaved();
            },
            (error: unknown) => setStatus(failureText(t, error, "settings.saveFailed")),
          )
        }
      >
        {t("roster.saveWeek")}
      </button>
      <p role="status">{status}</p>
    </div>
  );
}
