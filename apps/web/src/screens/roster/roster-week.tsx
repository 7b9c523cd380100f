// The week of one branch: staff by day with start and end times; shifts added and removed, then saved.
import { Actions, Button, DataTable, Notice, Toolbar } from "@wendrilo/ui";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import { tableCountText } from "../../app/list-more-texts";
import { staffLabel } from "../../app/staff-label";
import type { RosterController, RosterView } from "../../staff/roster/roster-controller";
import { minutesOf, WEEK_DAYS, type RosterEntry } from "../../staff/roster/roster-document";
import { ShiftDialog } from "./shift-dialog";

/** The week as a table: a row per person, a column per day, each shift of the day on a line of its own. */
export function WeekTable({ entries, names, onRemove }: {
  entries: readonly RosterEntry[];
  names: ReadonlyMap<string, string>;
  /** Taking a shift off the week being edited; left out where the week is only read. */
  onRemove?: (entry: RosterEntry) => void;
}) {
  const { t, i18n } = useTranslation();
  const people = [...new Set(entries.map((e) => e.staffUid))];
  const shifts = (uid: string, day: RosterEntry["day"]) =>
    entries.filter((e) => e.staffUid === uid && e.day === day).sort((a, b) => minutesOf(a.start) - minutesOf(b.start));
  return (
    <div className="wn-roster-week">
      <DataTable
        label={t("roster.tab.week")}
        columns={[
          { key: "name", header: t("settings.staff.name"), cell: (uid: string) => <bdi>{staffLabel(t, names, uid)}</bdi> },
          ...WEEK_DAYS.map((day) => ({
            key: day,
            header: t(`roster.days.${day}`),
            cell: (uid: string) =>
              shifts(uid, day).map((entry) => (
                <span key={`${entry.start}-${entry.end}`} className="wn-shift">
                  <bdi dir="ltr" data-shift="">{`${entry.start}–${entry.end}`}</bdi>
                  {onRemove ? (
                    <Button
                      variant="quiet"
                      className="wn-shift-remove"
                      aria-label={t("roster.removeOf", { name: staffLabel(t, names, entry.staffUid), day: t(`roster.days.${entry.day}`), start: entry.start, end: entry.end })}
                      onClick={() => onRemove(entry)}
                    >
                      ×
                    </Button>
                  ) : null}
                </span>
              )),
          })),
        ]}
        rows={people}
        rowKey={(uid) => uid}
        emptyText={t("roster.empty")}
        countText={tableCountText(t, i18n.language)}
      />
    </div>
  );
}

const sameWeek = (a: readonly RosterEntry[], b: readonly RosterEntry[]) => JSON.stringify(a) === JSON.stringify(b);

export function RosterWeek({ view, branchUid, controller, mayEdit, onSaved }: { view: RosterView; branchUid: string; controller: RosterController; mayEdit: boolean; onSaved: () => void }) {
  const { t } = useTranslation();
  const stored = view.roster?.branches[branchUid] ?? [];
  const [entries, setEntries] = useState<RosterEntry[]>([]);
  // The stored week again whenever it is read anew (after a save here or in setup).
  useEffect(() => setEntries([...(view.roster?.branches[branchUid] ?? [])]), [view, branchUid]);
  const [adding, setAdding] = useState(false);
  // The last shift added opens the next one, so a person's week is entered day after day.
  const [lastShift, setLastShift] = useState<RosterEntry>({ staffUid: view.members[0]?.uid ?? "", day: "sat", start: "09:00", end: "17:00" });
  const [status, setStatus] = useState<{ text: string; trouble: boolean } | null>(null);
  const names = new Map(view.members.map((m) => [m.uid, m.name]));
  const unsaved = !sameWeek(entries, stored);
  const save = () =>
    controller.saveWeek(branchUid, entries).then(
      (result) => {
        setStatus(result.ok ? { text: t("roster.saved"), trouble: false } : { text: t(`roster.refused.${result.reason}`), trouble: true });
        if (result.ok) onSaved();
      },
      (error: unknown) => setStatus({ text: failureText(t, error, "settings.saveFailed"), trouble: true }),
    );
  return (
    <div>
      {mayEdit ? (
        <Toolbar>
          {unsaved ? <Notice tone="warning">{t("roster.unsaved")}</Notice> : null}
          <Actions>
            <Button data-action="add-shift" disabled={view.members.length === 0} onClick={() => setAdding(true)}>
              {t("roster.addTitle")}
            </Button>
            <Button variant="primary" disabled={!unsaved && view.roster !== null} onClick={() => void save()}>
              {t("roster.saveWeek")}
            </Button>
          </Actions>
        </Toolbar>
      ) : null}
      {status ? <Notice tone={status.trouble ? "error" : "success"}>{status.text}</Notice> : null}
      <WeekTable entries={entries} names={names} {...(mayEdit ? { onRemove: (gone: RosterEntry) => setEntries(entries.filter((e) => e !== gone)) } : {})} />
      {adding ? (
        <ShiftDialog
          members={view.members}
          initial={lastShift}
          onAdd={(entry) => {
            setEntries([...entries, entry]);
            setLastShift(entry);
            setStatus(null);
          }}
          onClose={() => setAdding(false)}
        />
      ) : null}
    </div>
  );
}
