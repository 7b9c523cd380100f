// The question box (typed always; spoken where the web view recognises speech) and the answers so far.
import { useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import type { AssistantController, AssistantReply } from "../../assistant/assistant-controller";
import { QUESTION_LIMIT } from "../../assistant/question-forms";
import { listenOnce, speechRecognition } from "../roster/speech";
import { AnswerText } from "./answer-text";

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
      <form onSubmit={submit} className="wn-ask">
        <label htmlFor="wn-question">{t("assistant.question")}</label>
        <input
          id="wn-question"
          value={question}
          maxLength={QUESTION_LIMIT}
          placeholder={t("assistant.example")}
          onChange={(event) => setQuestion(event.target.value)}
        />
        <button type="submit" className="wn-button wn-primary" disabled={busy}>
          {t("assistant.ask")}
        </button>
        {Recognizer ? (
          <button type="button" className="wn-button" disabled={busy} onClick={() => listenOnce(Recognizer, i18n.language).then(ask)}>
            {t("assistant.speak")}
          </button>
        ) : null}
      </form>
      {busy ? <p role="status">{t("assistant.thinking")}</p> : null}
      <ol className="wn-answers" aria-live="polite">
        {exchanges.map((exchange) => (
          <li key={exchange.id}>
            <p className="wn-asked">{exchange.question}</p>
            {exchange.reply === "failed" ? (
              <p role="alert">{t("assistant.failed")}</p>
            ) : exchange.reply.source === "cloud" ? (
              <p>{i18n.language === "ar" ? exchange.reply.textAr : exchange.reply.textEn}</p>
            ) : (
              <AnswerText answer={exchange.reply.answer} tab={exchange.reply.tab} currency={currency} />
            )}
          </li>
        ))}
      </ol>
    </>
  );
}
