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
  const field = (name: string) => `${id}-${name}`;

  return (
    <section aria-labelledby={field("title")} className="wn-settings-section">
      <h2 id={field("title")}>{t("settings.sections.staff")}</h2>
      <table>
        <thead>
          <tr>
            <th scope="col">{t("settings.staff.name")}</th>
            <th scope="col">{t("settings.staff.role")}</th>
            <th scope="col">{t("settings.staff.active")}</th>
            <th scope="col">{t("settings.staff.branches")}</th>
            <th scope="col">
              <span className="wn-visually-hidden">{t("settings.staff.edit")}</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {members.map((member) => (
            <tr key={member.uid}>
              <td>{member.name}</td>
              <td>{enumText(t, STAFF_ROLE_NAMES, member.role)}</td>
              <td>{member.active ? t("settings.yes") : t("settings.no")}</td>
              <td>{member.branchUids.map(branchName).join("، ")}</td>
              <td>
                {member.role === "owner" ? null : (
                  <button type="button" className="wn-link" onClick={() => startEdit(member)}>
                    {t("settings.staff.editOf", { name: member.name })}
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <button type="button" className="wn-button" onClick={startAdd}>
        {t("settings.staff.add")}
      </button>
      {editing ? (
        <form
          className="wn-form"
          aria-label={t(editing.uid ? "settings.staff.editTitle" : "settings.staff.addTitle")}
          onSubmit={(event) => {
            event.preventDefault();
            save(editing);
          }}
        >
          <div className="wn-field">
            <label htmlFor={field("name")}>{t("settings.staff.name")}</label>
            <input
              id={field("name")}
              value={editing.form.name}
              maxLength={120}
              autoFocus
              onChange={(e) => setEditing({ ...editing, form: { ...editing.form, name: e.target.value } })}
            />
          </div>
          <div className="wn-field">
            <label htmlFor={field("role")}>{t("settings.staff.role")}</label>
            <select
              id={field("role")}
              value={editing.form.role}
              onChange={(e) => setEditing({ ...editing, form: { ...editing.form, role: e.target.value as StaffRole } })}
            >
              {STAFF_ROLES.map((role) => (
                <option key={role} value={role}>
                  {t(`settings.roles.${role}`)}
                </option>
              ))}
            </select>
          </div>
          <label>
            <input
              type="checkbox"
              checked={editing.form.active}
              onChange={(e) => setEditing({ ...editing, form: { ...editing.form, active: e.target.checked } })}
            />
            {t("settings.staff.active")}
          </label>
          <fieldset>
            <legend>{t("settings.staff.branches")}</legend>
            {branches.map((branch) => (
              <label key={branch.uid}>
                <input
                  type="checkbox"
                  checked={editing.form.branchUids.includes(branch.uid)}
                  onChange={(e) => {
                    const others = editing.form.branchUids.filter((uid) => uid !== branch.uid);
                    setEditing({ ...editing, form: { ...editing.form, branchUids: e.target.checked ? [...others, branch.uid] : others } });
                  }}
                />
                {branchName(branch.uid)}
              </label>
            ))}
          </fieldset>
          <div className="wn-actions">
            <button type="submit" className="wn-button wn-primary">
              {t("settings.save")}
            </button>
            <button type="button" className="wn-button" onClick={() => setEditing(null)}>
              {t("settings.cancel")}
            </button>
          </div>
        </form>
      ) : null}
      <p role="status">{typeof status === "object" && status !== null ? status.text : status ? t(`settings.staff.status.${status}`) : ""}</p>
    </section>
  );
}
