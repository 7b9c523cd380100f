import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button, FormGrid, ModalDialog, Notice, SelectField, TextField } from "@wendrilo/ui";
import type { StaffMemberRow } from "../../staff/members/staff-members";
import { WEEK_DAYS, validEntry, type RosterEntry, type WeekDay } from "../../staff/roster/roster-document";

// One shift added to the week being edited: who, which day, from when to when. A shift ending at or before
// its start runs past midnight.
export function ShiftDialog({ members, initial, onAdd, onClose }: {
  members: readonly StaffMemberRow[];
  initial: RosterEntry;
  onAdd: (entry: RosterEntry) => void;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState(initial);
  const [refused, setRefused] = useState(false);
  const add = () => {
    if (!validEntry(draft)) return setRefused(true);
    onAdd(draft);
    onClose();
  };
  return (
    <ModalDialog
      title={t("roster.addTitle")}
      titleId="wn-shift-title"
      onClose={onClose}
      onConfirm={add}
      // Enter on a list confirms too, as it does in the time fields: the whole shift is typed without the mouse.
      onKeyDown={(event) => {
        if (event.key !== "Enter" || !(event.target instanceof HTMLSelectElement)) return;
        event.preventDefault();
        add();
      }}
    >
      {refused ? <Notice tone="error">{t("roster.refused.entries")}</Notice> : null}
      <FormGrid>
        <SelectField label={t("settings.staff.name")} autoFocus value={draft.staffUid} onChange={(staffUid) => setDraft({ ...draft, staffUid })}>
          {members.map((m) => (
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
        <TextField label={t("roster.end")} type="time" dir="ltr" hint={t("roster.pastMidnight")} value={draft.end} onChange={(end) => setDraft({ ...draft, end })} />
      </FormGrid>
      <Actions>
        <Button type="submit" variant="primary">
          {t("roster.addShift")}
        </Button>
        <Button onClick={onClose}>{t("roster.close")}</Button>
      </Actions>
    </ModalDialog>
  );
}
