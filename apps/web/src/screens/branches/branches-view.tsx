// Branches: the list with the devices bound to each, adding and editing, archiving, binding a device
// and who works where.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import type { BranchForm, BranchResult, BranchRow } from "../../staff/branches/branches";
import type { BranchesController } from "../../staff/branches/branches-controller";
import { formatDate } from "../../i18n/moment-format";
import { deviceLabel } from "../../app/device-label";
import { useLoad } from "../settings/use-load";

const EMPTY: BranchForm = { nameAr: "", nameEn: "", code: "", phone: "", address: "" };
const FIELDS = ["nameAr", "nameEn", "code", "phone", "address"] as const;

export function BranchesView({ controller }: { controller: BranchesController }) {
  const { t, i18n } = useTranslation();
  const id = useId();
  const [loaded, reload] = useLoad(controller.load);
  const [editing, setEditing] = useState<{ uid: string | null; form: BranchForm } | null>(null);
  const [device, setDevice] = useState("");
  const [target, setTarget] = useState("");
  const [status, setStatus] = useState("");

  const title = (
    <h1 id="wn-screen-title" tabIndex={-1}>
      {t("routes.branches")}
    </h1>
  );
  if (loaded.state === "loading") return <section aria-labelledby="wn-screen-title">{title}<p role="status">{t("settings.loading")}</p></section>;
  if (loaded.state === "failed") return <section aria-labelledby="wn-screen-title">{title}<p role="alert">{t("settings.loadFailed")}</p></section>;
  const view = loaded.value;
  const live = view.branches.filter((b) => !b.archived);
  const nameOf = (b: BranchRow) => (i18n.language === "en" && b.nameEn ? b.nameEn : b.nameAr);
  // This till by that name, another by the name the cloud knows, else by the end of its id.
  const known = { thisDevice: view.thisDevice, names: new Map(view.devices.flatMap((d) => (d.name ? [[d.uid, d.name] as const] : []))) };
  const labelOf = (uid: string) => deviceLabel(t, uid, known);
  const report = (result: BranchResult | { ok: boolean; reason?: string }) => {
    if (result.ok) {
      setStatus(t("branches.saved"));
      reload();
      return true;
    }
    const refusal = result as { reason: string; names?: readonly string[]; holder?: string };
    const names = refusal.reason === "devicesBound" ? refusal.names?.map(labelOf) : refusal.names;
    setStatus(t(`branches.refused.${refusal.reason}`, { names: names?.join("، ") ?? "", holder: refusal.holder ?? "" }));
    return false;
  };
  const failed = (error: unknown) => setStatus(failureText(t, error, "settings.saveFailed"));
  const field = (name: string) => `${id}-${name}`;
  const chosenDevice = device || view.thisDevice;
  const chosenBranch = target || live[0]?.uid || "";

  return (
    <section aria-labelledby="wn-screen-title" className="wn-branches">
      {title}
      <table>
        <thead>
          <tr>
            <th scope="col">{t("branches.name")}</th>
            <th scope="col">{t("branches.code")}</th>
            <th scope="col">{t("branches.devices")}</th>
            <th scope="col">{t("branches.state")}</th>
            <th scope="col">
              <span className="wn-visually-hidden">{t("branches.actions")}</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {view.branches.map((branch) => (
            <tr key={branch.uid} data-branch={branch.code}>
              <td>
                {nameOf(branch)}
                {branch.main ? ` (${t("branches.main")})` : ""}
              </td>
              <td dir="ltr">{branch.code}</td>
              <td>{branch.deviceUids.map(labelOf).join("، ")}</td>
              <td>{t(branch.archived ? "branches.archived" : "branches.active")}</td>
              <td>
                <button type="button" className="wn-link" onClick={() => setEditing({ uid: branch.uid, form: { nameAr: branch.nameAr, nameEn: branch.nameEn, code: branch.code, phone: branch.phone, address: branch.address } })}>
                  {t("branches.editOf", { name: nameOf(branch) })}
                </button>{" "}
                {branch.archived ? (
                  <button type="button" className="wn-link" onClick={() => controller.restore(branch.uid).then(report, failed)}>
                    {t("branches.restoreOf", { name: nameOf(branch) })}
                  </button>
                ) : branch.main ? null : (
                  <button type="button" className="wn-link" onClick={() => controller.archive(branch.uid).then(report, failed)}>
                    {t("branches.archiveOf", { name: nameOf(branch) })}
                  </button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <button type="button" className="wn-button" onClick={() => setEditing({ uid: null, form: EMPTY })}>
        {t("branches.add")}
      </button>
      {editing ? (
        <form
          className="wn-form"
          aria-label={t(editing.uid ? "branches.editTitle" : "branches.addTitle")}
          onSubmit={(event) => {
            event.preventDefault();
            controller.save(editing.uid, editing.form).then((result) => report(result) && setEditing(null), failed);
          }}
        >
          {FIELDS.map((name) => (
            <div className="wn-field" key={name}>
              <label htmlFor={field(name)}>{t(`branches.fields.${name}`)}</label>
              <input
                id={field(name)}
                dir={name === "nameAr" ? "rtl" : name === "nameEn" || name === "code" || name === "phone" ? "ltr" : undefined}
                value={editing.form[name]}
                maxLength={name === "code" ? 20 : 120}
                autoFocus={name === "nameAr"}
                onChange={(e) => setEditing({ ...editing, form: { ...editing.form, [name]: e.target.value } })}
              />
            </div>
          ))}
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

      <h2 id={field("bind")}>{t("branches.bindTitle")}</h2>
      <form
        className="wn-form"
        aria-labelledby={field("bind")}
        onSubmit={(event) => {
          event.preventDefault();
          controller.bind(chosenDevice, chosenBranch).then(report, failed);
        }}
      >
        <div className="wn-field">
          <label htmlFor={field("device")}>{t("branches.device")}</label>
          <select id={field("device")} value={chosenDevice} onChange={(e) => setDevice(e.target.value)}>
            {view.devices.map((d) => (
              <option key={d.uid} value={d.uid}>
                {labelOf(d.uid)}
                {d.lastSeen ? ` — ${t("branches.lastSeen", { day: formatDate(d.lastSeen, i18n.language) })}` : ""}
              </option>
            ))}
          </select>
        </div>
        <div className="wn-field">
          <label htmlFor={field("target")}>{t("branches.branch")}</label>
          <select id={field("target")} value={chosenBranch} onChange={(e) => setTarget(e.target.value)}>
            {live.map((b) => (
              <option key={b.uid} value={b.uid}>
                {nameOf(b)}
              </option>
            ))}
          </select>
        </div>
        <button type="submit" className="wn-button wn-primary" disabled={chosenBranch === ""}>
          {t("branches.bind")}
        </button>
      </form>

      <h2 id={field("who")}>{t("branches.whoTitle")}</h2>
      <table aria-labelledby={field("who")}>
        <thead>
          <tr>
            <th scope="col">{t("settings.staff.name")}</th>
            {live.map((b) => (
              <th scope="col" key={b.uid}>
                {nameOf(b)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {view.members
            .filter((m) => m.role !== "owner")
            .map((member) => (
              <tr key={member.uid}>
                <th scope="row">{member.name}</th>
                {live.map((b) => (
                  <td key={b.uid}>
                    <input
                      type="checkbox"
                      aria-label={t("branches.worksAt", { name: member.name, branch: nameOf(b) })}
                      checked={member.branchUids.includes(b.uid)}
                      onChange={(e) => {
                        const others = member.branchUids.filter((uid) => uid !== b.uid);
                        controller.assign(member, e.target.checked ? [...others, b.uid] : others).then(report, failed);
                      }}
                    />
                  </td>
                ))}
              </tr>
            ))}
        </tbody>
      </table>
      <p role="status">{status}</p>
    </section>
  );
}
