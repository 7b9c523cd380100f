// The question box (typed always; spoken where the web view recognises speech) and the answers so far.
import { Actions, Button, Card, Notice, TextField, Toolbar } from "@wendrilo/ui";
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { AssistantController, AssistantReply } from "../../assistant/assistant-controller";
import { QUESTION_LIMIT } from "../../assistant/question-forms";
import { listenOnce, speechRecognition } from "../roster/speech";
import { AnswerText } from "./answer-text";
import "./assistant-view.css";

interface Exchange {
  readonly id: number;
  readonly question: string;
  readonly reply: AssistantReply | "failed";
}

export function AssistantView({ controller, currency, speechScope = globalThis }: { controller: AssistantController; currency: string; speechScope?: object }) {
  const { t, i18n } = useTranslation();
  const [question, setQuestion] = useState("");
  const [busy, setBusy] = useState(false);
  const [exchanges, setExchanges] = useState<readonly Exchange[]>([]);
  const Recognizer = speechRecognition(speechScope);

  const ask = (asked: string) => {
    if (asked.trim() === "" || busy) return;
    setBusy(true);
    const settle = (reply: Exchange["reply"]) => {
      setExchanges((list) => [{ id: list.length, question: asked, reply }, ...list]);
      setBusy(false);
    };
    controller.ask(asked, i18n.language).then(settle, () => settle("failed"));
    setQuestion("");
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    ask(question);
  };

  return (
    <>
      <form onSubmit={submit}>
        <Toolbar className="wn-ask">
          <TextField
            label={t("assistant.question")}
            value={question}
            maxLength={QUESTION_LIMIT}
            placeholder={t("assistant.example")}
            onChange={setQuestion}
          />
          <Actions>
            <Button type="submit" variant="primary" disabled={busy}>
              {t("assistant.ask")}
            </Button>
            {Recognizer ? (
              <Button disabled={busy} onClick={() => listenOnce(Recognizer, i18n.language).then(ask)}>
                {t("assistant.speak")}
              </Button>
            ) : null}
          </Actions>
        </Toolbar>
      </form>
      {busy ? <Notice>{t("assistant.thinking")}</Notice> : null}
      <ol className="wn-answers" aria-live="polite">
        {exchanges.map((exchange) => (
          <li key={exchange.id}>
            <Card title={exchange.question}>
              {exchange.reply === "failed" ? (
                <Notice tone="error">{t("assistant.failed")}</Notice>
              ) : exchange.reply.source === "cloud" ? (
                <p>{i18n.language === "ar" ? exchange.reply.textAr : exchange.reply.textEn}</p>
              ) : (
                <AnswerText answer={exchange.reply.answer} tab={exchange.reply.tab} currency={currency} />
              )}
            </Card>
          </li>
        ))}
      </ol>
    </>
  );
}
