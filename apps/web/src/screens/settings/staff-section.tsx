// Settings → staff: the staff records, each with a role the shop may assign, active or not, and the
// branches they work in.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { deniedText } from "../../app/denied-text";
import type { BranchChoice } from "../../app/shop/branches";
import type { StaffMemberForm, StaffMemberRow, StaffSaveResult } from "../../staff/members/staff-members";
import { STAFF_ROLES, type StaffRole } from "../../staff/roles";
import { useLoad } from "./use-load";
import { STAFF_ROLE_NAMES, enumText } from "../../i18n/enumerations";
import { Actions, Badge, Button, Checkbox, DataTable, FormGrid, ModalDialog, Notice, SelectField, TextField, Toolbar } from "@wendrilo/ui";

export interface StaffSectionModel {
  load(): Promise<{ members: StaffMemberRow[]; branches: BranchChoice[] }>;
  save(uid: string | null, form: StaffMemberForm): Promise<StaffSaveResult>;
}

type Editing = { uid: string | null; form: StaffMemberForm };

export function StaffSection({ model }: { model: StaffSectionModel }) {
  const { t, i18n } = useTranslation();
  const id = useId();
  const [loaded, reload] = useLoad(model.load);
  const [editing, setEditing] = useState<Editing | null>(null);
  const [status, setStatus] = useState<string | { readonly text: string } | null>(null);

  if (loaded.state === "loading") return <p role="status">{t("settings.loading")}</p>;
  if (loaded.state === "failed") return <p role="alert">{t("settings.loadFailed")}</p>;
  const { members, branches } = loaded.value;
  const branchName = (uid: string) => {
    const branch = branches.find((b) => b.uid === uid);
    return branch ? (i18n.language === "en" && branch.nameEn ? branch.nameEn : branch.nameAr) : uid;
  };
  const startAdd = () => {
    setStatus(null);
    setEditing({ uid: null, form: { name: "", role: "cashier", active: true, branchUids: branches.slice(0, 1).map((b) => b.uid) } });
  };
  const startEdit = (member: StaffMemberRow) => {
    setStatus(null);
    const role = (STAFF_ROLES as readonly string[]).includes(member.role) ? (member.role as StaffRole) : "cashier";
    setEditing({ uid: member.uid, form: { name: member.name, role, active: member.active, branchUids: member.branchUids } });
  };
  const save = (current: Editing) => {
    model.save(current.uid, current.form).then(
      (result) => {
        setStatus(result.ok ? "saved" : result.reason);
        if (result.ok) {
          setEditing(null);
          reload();
        }
      },
      (error: unknown) => {
        const denied = deniedText(t, error);
        setStatus(denied === null ? "failed" : { text: denied });
      },
    );
  };
  const change = (patch: Partial<StaffMemberForm>) => editing && setEditing({ ...editing, form: { ...editing.form, ...patch } });
  const shown = typeof status === "object" && status !== null ? status.text : status ? t(`settings.staff.status.${status}`) : "";

  return (
    <section aria-labelledby={`${id}-title`} className="wn-settings-section">
      <h2 id={`${id}-title`}>{t("settings.sections.staff")}</h2>
      <Toolbar>
        <Actions>
          <Button variant="primary" onClick={startAdd}>
            {t("settings.staff.add")}
          </Button>
        </Actions>
      </Toolbar>
      <DataTable
        label={t("settings.sections.staff")}
        columns={[
          { key: "name", header: t("settings.staff.name"), cell: (member) => <bdi>{member.name}</bdi> },
          { key: "role", header: t("settings.staff.role"), cell: (member) => enumText(t, STAFF_ROLE_NAMES, member.role) },
          { key: "active", header: t("settings.staff.active"), cell: (member) => (member.active ? t("settings.yes") : <Badge>{t("settings.no")}</Badge>) },
          { key: "branches", header: t("settings.staff.branches"), cell: (member) => member.branchUids.map(branchName).join("، ") },
        ]}
        rows={members}
        rowKey={(member) => member.uid}
        rowData={(member) => ({ "data-staff": member.uid })}
        emptyText={t("settings.staff.none")}
        rowActions={{
          header: t("settings.staff.edit"),
          cell: (member) =>
            member.role === "owner" ? null : (
              <Button variant="quiet" onClick={() => startEdit(member)}>
                {t("settings.staff.editOf", { name: member.name })}
              </Button>
            ),
        }}
      />
      {shown && editing === null ? <Notice tone={status === "saved" ? "success" : "error"}>{shown}</Notice> : null}
      {editing ? (
        <ModalDialog
          title={t(editing.uid ? "settings.staff.editTitle" : "settings.staff.addTitle")}
          titleId={`${id}-editor`}
          onClose={() => setEditing(null)}
          onConfirm={() => save(editing)}
        >
          <FormGrid>
            <TextField label={t("settings.staff.name")} value={editing.form.name} maxLength={120} autoFocus onChange={(name) => change({ name })} />
            <SelectField label={t("settings.staff.role")} value={editing.form.role} onChange={(role) => change({ role: role as StaffRole })}>
              {STAFF_ROLES.map((role) => (
                <option key={role} value={role}>
                  {t(`settings.roles.${role}`)}
                </option>
              ))}
            </SelectField>
            <Checkbox label={t("settings.staff.active")} className="wn-wide" checked={editing.form.active} onChange={(active) => change({ active })} />
            <fieldset className="wn-wide wn-settings-group">
              <legend>{t("settings.staff.branches")}</legend>
              {branches.map((branch) => (
                <Checkbox
                  key={branch.uid}
                  label={branchName(branch.uid)}
                  checked={editing.form.branchUids.includes(branch.uid)}
                  onChange={(on) => {
                    const others = editing.form.branchUids.filter((uid) => uid !== branch.uid);
                    change({ branchUids: on ? [...others, branch.uid] : others });
                  }}
                />
              ))}
            </fieldset>
          </FormGrid>
          {shown ? <Notice tone="error">{shown}</Notice> : null}
          <Actions>
            <Button type="submit" variant="primary">
              {t("settings.save")}
            </Button>
            <Button onClick={() => setEditing(null)}>{t("settings.cancel")}</Button>
          </Actions>
        </ModalDialog>
      ) : null}
    </section>
  );
}
