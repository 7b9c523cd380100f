import { Actions, Button, Notice, TextField } from "@wendrilo/ui";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { CloudTokens } from "../../cloud/schemas";
import { useSession } from "../../cloud/session/session-provider";
import { FullScreen } from "../gates/full-screen";
import { ShopChoice } from "./shop-choice";
import { useCloudAction } from "./use-cloud-action";
import { FailureLine } from "../failure-line";

type Step =
  | { kind: "password" }
  | { kind: "otp"; sent: boolean }
  | { kind: "second-factor"; challenge: string; masked: string; method: string }
  | { kind: "register" }
  | { kind: "verify-email"; email: string };

const isTokens = (answer: object): answer is CloudTokens => "accessToken" in answer;

// Signed out, or signed in without a shop: sign-in (password or one-time code,
// with a second factor), registration with e-mail verification, then the shop.
export function Onboarding() {
  const session = useSession();
  if (session.state.status === "needs_tenant") return <ShopChoice />;
  return <SignIn reason={session.state.signedOutReason} methods={session.authMethods?.methods ?? ["password"]} />;
}

function SignIn({ reason, methods }: { reason: "expired" | "revoked" | null; methods: string[] }) {
  const { t } = useTranslation();
  const { client, signInCloud } = useSession();
  const [step, setStep] = useState<Step>({ kind: "password" });
  const [identifier, setIdentifier] = useState("");
  const [secret, setSecret] = useState("");
  const [name, setName] = useState("");
  const { busy, failure, run } = useCloudAction();

  const finish = (answer: object) => {
    if (isTokens(answer)) return signInCloud(answer);
    const challenge = answer as { challenge: string; methods: string[]; sentTo: { masked: string } };
    setSecret("");
    setStep({ kind: "second-factor", challenge: challenge.challenge, masked: challenge.sentTo.masked, method: challenge.methods[0] ?? "totp" });
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void run(async () => {
      switch (step.kind) {
        case "password":
          return finish(await client.auth.login({ identifier: identifier.trim(), password: secret }));
        case "otp":
          if (!step.sent) {
            await client.auth.otpRequest({ identifier: identifier.trim() });
            return setStep({ kind: "otp", sent: true });
          }
          return finish(await client.auth.otpVerify({ identifier: identifier.trim(), code: secret.trim() }));
        case "second-factor":
          return signInCloud(await client.auth.secondFactor({ challenge: step.challenge, method: step.method, code: secret.trim() }));
        case "register": {
          const answer = await client.auth.register({ name: name.trim(), email: identifier.trim(), password: secret });
          if (isTokens(answer)) return signInCloud(answer);
          setSecret("");
          return setStep({ kind: "verify-email", email: answer.email });
        }
        case "verify-email":
          return signInCloud(await client.auth.emailVerify({ email: step.email, code: secret.trim() }));
      }
    });
  };

  const go = (next: Step) => () => {
    setSecret("");
    setStep(next);
  };
  const title = step.kind === "second-factor" ? t("signIn.secondFactorTitle") : step.kind === "register" ? t("signIn.register") : t("signIn.title");

  return (
    <FullScreen title={title}>
      {reason ? (
        <Notice tone="warning">{t(`signIn.${reason}`)}</Notice>
      ) : null}
      <form className="wn-form" onSubmit={submit} noValidate>
        {step.kind === "register" ? <TextField label={t("signIn.name")} value={name} onChange={setName} autoComplete="name" required /> : null}
        {step.kind === "password" || step.kind === "otp" || step.kind === "register" ? (
          <TextField
            label={step.kind === "register" ? t("signIn.emailOnly") : t("signIn.email")}
            value={identifier}
            onChange={setIdentifier}
            autoComplete="username"
            dir="ltr"
            autoFocus
            required
          />
        ) : null}
        {step.kind === "second-factor" ? <p>{t("signIn.secondFactorSent", { masked: step.masked })}</p> : null}
        {step.kind === "verify-email" ? (
          <p>
            {t("signIn.emailSent", { email: step.email })}{" "}
            <Button variant="quiet" disabled={busy} onClick={() => void run(() => client.auth.emailVerifyResend({ email: step.email }).then(() => undefined))}>
              {t("signIn.resend")}
            </Button>
          </p>
        ) : null}
        {step.kind === "password" || step.kind === "register" ? (
          <TextField label={t("signIn.password")} type="password" value={secret} onChange={setSecret} autoComplete={step.kind === "register" ? "new-password" : "current-password"} dir="ltr" required />
        ) : null}
        {(step.kind === "otp" && step.sent) || step.kind === "second-factor" || step.kind === "verify-email" ? (
          <TextField
            label={step.kind === "second-factor" ? t("signIn.secondFactorCode") : step.kind === "verify-email" ? t("signIn.emailCode") : t("signIn.code")}
            value={secret}
            onChange={setSecret}
            inputMode="numeric"
            autoComplete="one-time-code"
            dir="ltr"
            autoFocus
            required
          />
        ) : null}
        <FailureLine text={failure} />
        <Button type="submit" variant="primary" large disabled={busy}>
          {busy ? t("signIn.busy") : step.kind === "otp" && !step.sent ? t("signIn.sendCode") : step.kind === "register" ? t("signIn.register") : step.kind === "password" ? t("signIn.submit") : t("signIn.verify")}
        </Button>
      </form>
      <Actions>
        {step.kind !== "password" ? (
          <Button variant="quiet" onClick={go({ kind: "password" })}>
            {step.kind === "register" ? t("signIn.haveAccount") : t("signIn.withPassword")}
          </Button>
        ) : null}
        {step.kind === "password" && methods.includes("otp") ? (
          <Button variant="quiet" onClick={go({ kind: "otp", sent: false })}>
            {t("signIn.withCode")}
          </Button>
        ) : null}
        {step.kind === "password" && methods.includes("register") ? (
          <Button variant="quiet" onClick={go({ kind: "register" })}>
            {t("signIn.register")}
          </Button>
        ) : null}
      </Actions>
    </FullScreen>
  );
}
