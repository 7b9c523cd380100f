// Branches: the list with the devices bound to each, adding and editing, archiving, binding a device
// and who works where.
import { Actions, Badge, Button, Card, DataTable, FormGrid, ModalDialog, Notice, PageHeader, SelectField, TextField } from "@wendrilo/ui";
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import type { BranchForm, BranchResult, BranchRow } from "../../staff/branches/branches";
import type { BranchesController } from "../../staff/branches/branches-controller";
import { formatDate } from "../../i18n/moment-format";
import { deviceLabel } from "../../app/device-label";
import { tableCountText } from "../../app/list-more-texts";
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
  const [status, setStatus] = useState<{ text: string; trouble: boolean } | null>(null);

  const header = (
    <PageHeader
      title={t("routes.branches")}
      actions={
        loaded.state === "ready" ? (
          <Button variant="primary" onClick={() => setEditing({ uid: null, form: EMPTY })}>
            {t("branches.add")}
          </Button>
        ) : null
      }
    />
  );
  if (loaded.state === "loading") return <section aria-labelledby="wn-screen-title">{header}<Notice>{t("settings.loading")}</Notice></section>;
  if (loaded.state === "failed") return <section aria-labelledby="wn-screen-title">{header}<Notice tone="error">{t("settings.loadFailed")}</Notice></section>;
  const view = loaded.value;
  const live = view.branches.filter((b) => !b.archived);
  const nameOf = (b: BranchRow) => (i18n.language === "en" && b.nameEn ? b.nameEn : b.nameAr);
  // This till by that name, another by the name the cloud knows, else by the end of its id.
  const known = { thisDevice: view.thisDevice, names: new Map(view.devices.flatMap((d) => (d.name ? [[d.uid, d.name] as const] : []))) };
  const labelOf = (uid: string) => deviceLabel(t, uid, known);
  const report = (result: BranchResult | { ok: boolean; reason?: string }) => {
    if (result.ok) {
      setStatus({ text: t("branches.saved"), trouble: false });
      reload();
      return true;
    }
    const refusal = result as { reason: string; names?: readonly string[]; holder?: string };
    const names = refusal.reason === "devicesBound" ? refusal.names?.map(labelOf) : refusal.names;
    setStatus({ text: t(`branches.refused.${refusal.reason}`, { names: names?.join("، ") ?? "", holder: refusal.holder ?? "" }), trouble: true });
    return false;
  };
  const failed = (error: unknown) => setStatus({ text: failureText(t, error, "settings.saveFailed"), trouble: true });
  const chosenDevice = device || view.thisDevice;
  const chosenBranch = target || live[0]?.uid || "";
  const count = tableCountText(t, i18n.language);
  const save = () => {
    if (editing) controller.save(editing.uid, editing.form).then((result) => report(result) && setEditing(null), failed);
  };

  return (
    <section aria-labelledby="wn-screen-title">
      {header}
      {status ? <Notice tone={status.trouble ? "error" : "success"}>{status.text}</Notice> : null}
      <DataTable
        label={t("routes.branches")}
        columns={[
          {
            key: "name",
            header: t("branches.name"),
            cell: (branch) => (
              <>
                {nameOf(branch)} {branch.main ? <Badge>{t("branches.main")}</Badge> : null}
              </>
            ),
          },
          { key: "code", header: t("branches.code"), cell: (branch) => <bdi dir="ltr">{branch.code}</bdi> },
          { key: "devices", header: t("branches.devices"), cell: (branch) => branch.deviceUids.map(labelOf).join("، ") },
          {
            key: "state",
            header: t("branches.state"),
            cell: (branch) => <Badge tone={branch.archived ? undefined : "success"}>{t(branch.archived ? "branches.archived" : "branches.active")}</Badge>,
          },
        ]}
        rows={view.branches}
        rowKey={(branch) => branch.uid}
        rowData={(branch) => ({ "data-branch": branch.code })}
        emptyText={t("branches.none")}
        countText={count}
        rowActions={{
          header: t("branches.actions"),
          cell: (branch) => (
            <Actions>
              <Button
                variant="quiet"
                onClick={() => setEditing({ uid: branch.uid, form: { nameAr: branch.nameAr, nameEn: branch.nameEn, code: branch.code, phone: branch.phone, address: branch.address } })}
              >
                {t("branches.editOf", { name: nameOf(branch) })}
              </Button>
              {branch.archived ? (
                <Button variant="quiet" onClick={() => controller.restore(branch.uid).then(report, failed)}>
                  {t("branches.restoreOf", { name: nameOf(branch) })}
                </Button>
              ) : branch.main ? null : (
                <Button variant="quiet" onClick={() => controller.archive(branch.uid).then(report, failed)}>
                  {t("branches.archiveOf", { name: nameOf(branch) })}
                </Button>
              )}
            </Actions>
          ),
        }}
      />
      {editing ? (
        <ModalDialog title={t(editing.uid ? "branches.editTitle" : "branches.addTitle")} titleId={`${id}-edit`} onClose={() => setEditing(null)} onConfirm={save}>
          <FormGrid>
            {FIELDS.map((name) => (
              <TextField
                key={name}
                label={t(`branches.fields.${name}`)}
                dir={name === "nameAr" ? "rtl" : name === "nameEn" || name === "code" || name === "phone" ? "ltr" : undefined}
                value={editing.form[name]}
                maxLength={name === "code" ? 20 : 120}
                autoFocus={name === "nameAr"}
                onChange={(text) => setEditing({ ...editing, form: { ...editing.form, [name]: text } })}
              />
            ))}
          </FormGrid>
          <Actions>
            <Button type="submit" variant="primary">
              {t("settings.save")}
            </Button>
            <Button onClick={() => setEditing(null)}>{t("settings.cancel")}</Button>
          </Actions>
        </ModalDialog>
      ) : null}

      <Card title={t("branches.bindTitle")}>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            controller.bind(chosenDevice, chosenBranch).then(report, failed);
          }}
        >
          <FormGrid>
            <SelectField label={t("branches.device")} value={chosenDevice} onChange={setDevice}>
              {view.devices.map((d) => (
                <option key={d.uid} value={d.uid}>
                  {labelOf(d.uid)}
                  {d.lastSeen ? ` — ${t("branches.lastSeen", { day: formatDate(d.lastSeen, i18n.language) })}` : ""}
                </option>
              ))}
            </SelectField>
            <SelectField label={t("branches.branch")} value={chosenBranch} onChange={setTarget}>
              {live.map((b) => (
                <option key={b.uid} value={b.uid}>
                  {nameOf(b)}
                </option>
              ))}
            </SelectField>
          </FormGrid>
          <Actions>
            <Button type="submit" variant="primary" disabled={chosenBranch === ""}>
              {t("branches.bind")}
            </Button>
          </Actions>
        </form>
      </Card>

      <Card title={t("branches.whoTitle")}>
        <DataTable
          label={t("branches.whoTitle")}
          columns={[
            { key: "name", header: t("settings.staff.name"), cell: (member) => member.name },
            ...live.map((b) => ({
              key: b.uid,
              header: nameOf(b),
              cell: (member: (typeof view.members)[number]) => (
                <input
                  type="checkbox"
                  aria-label={t("branches.worksAt", { name: member.name, branch: nameOf(b) })}
                  checked={member.branchUids.includes(b.uid)}
                  onChange={(e) => {
                    const others = member.branchUids.filter((uid) => uid !== b.uid);
                    controller.assign(member, e.target.checked ? [...others, b.uid] : others).then(report, failed);
                  }}
                />
              ),
            })),
          ]}
          rows={view.members.filter((m) => m.role !== "owner")}
          rowKey={(member) => member.uid}
          emptyText={t("branches.noStaff")}
          countText={count}
        />
      </Card>
    </section>
  );
}
