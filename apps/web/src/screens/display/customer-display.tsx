import { Component, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Button } from "@wendrilo/ui";
import { displayView, EMPTY_MEMORY, takeMessage, TICK_MS, type DisplayMemory } from "../../customer-display/display-state";
import { CHANNEL_NAME, DISPLAY_LOCALES, readCustomerDisplayMessage, type DisplayLocale, type DisplayMoney } from "../../customer-display/message";
import type { LanguageController } from "../../i18n/language-controller";
import { formatMinor, formatNumber } from "../../i18n/number-format";
import { qrCodeSvg } from "../../receipts/qr-code";
import "./customer-display.css";

const OWN_NAMES: Record<DisplayLocale, string> = { ar: "العربية", en: "English", ur: "اردو", bn: "বাংলা", hi: "हिन्दी" };

export interface DisplaySource {
  /** Listens on the display channel; answers how to stop. */
  listen(onMessage: (data: unknown) => void): () => void;
  now(): number;
}

export const broadcastSource: DisplaySource = {
  listen(onMessage) {
    if (typeof BroadcastChannel !== "function") return () => {};
    let channel: BroadcastChannel;
    try {
      channel = new BroadcastChannel(CHANNEL_NAME);
    } catch {
      return () => {};
    }
    channel.onmessage = (event) => onMessage(event.data);
    return () => channel.close();
  },
  now: () => Date.now(),
};

// The screen that faces the customer: only the display, no shell and no sign-in.
export function CustomerDisplay({ languages, source = broadcastSource }: { languages: LanguageController; source?: DisplaySource }) {
  return (
    <DisplayFault>
      <DisplayBody languages={languages} source={source} />
    </DisplayFault>
  );
}

function DisplayBody({ languages, source }: { languages: LanguageController; source: DisplaySource }) {
  const { t } = useTranslation();
  const [memory, setMemory] = useState<DisplayMemory>(EMPTY_MEMORY);
  const [now, setNow] = useState(() => source.now());
  const [pick, setPick] = useState<{ locale: DisplayLocale; tillLocale: DisplayLocale } | null>(null);

  useEffect(
    () =>
      source.listen((data) => {
        const { message } = readCustomerDisplayMessage(data);
        if (!message) return;
        const at = source.now();
        setMemory((held) => takeMessage(held, message, at));
        setNow(at);
      }),
    [source],
  );
  useEffect(() => {
    const timer = setInterval(() => setNow(source.now()), TICK_MS);
    return () => clearInterval(timer);
  }, [source]);

  const view = displayView(memory, now);
  // The customer's pick holds until the till's own locale changes.
  const wanted = pick && pick.tillLocale === view.locale ? pick.locale : view.locale;
  useEffect(() => {
    let live = true;
    // The previous language stays on screen until the wanted one has loaded.
    languages.ensure(wanted).then(
      () => live && void languages.switchTo(wanted),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [languages, wanted]);
  useEffect(() => {
    document.title = `${t("display.title")} — ${t("app.productName")}`;
  }, [t]);

  const money = (value: DisplayMoney) => formatMinor(value.amount, languages.current);
  return (
    <main id="wn-display" className={`wn-display wn-display-${view.kind}`}>
      {view.kind === "idle" && (
        <section>
          <h1>{t("display.welcome")}</h1>
          <p>{t("display.glad")}</p>
          <Actions role="group" aria-label={t("display.languages")}>
            {DISPLAY_LOCALES.map((code) => (
              <Button key={code} large lang={code} onClick={() => setPick({ locale: code, tillLocale: view.locale })}>
                {OWN_NAMES[code]}
              </Button>
            ))}
          </Actions>
        </section>
      )}
      {view.kind === "stale" && (
        <section>
          <h1>{t("display.staleTitle")}</h1>
          <p>{t("display.staleBody")}</p>
        </section>
      )}
      {view.kind === "cart" && <CartView lines={view.message.lines} total={money(view.message.total)} money={money} />}
      {view.kind === "paying" && (
        <section>
          <h1>{t("display.amountDue")}</h1>
          <p className="wn-display-figure">
            <bdi>{money(view.message.total)}</bdi>
          </p>
          <p>{t("display.completing")}</p>
        </section>
      )}
      {view.kind === "done" && (
        <section>
          <p aria-hidden="true">✓</p>
          <h1>{t("display.thanks")}</h1>
          <dl className="wn-display-figures">
            <div>
              <dt>{t("display.amountDue")}</dt>
              <dd>
                <bdi>{money(view.message.total)}</bdi>
              </dd>
            </div>
            <div>
              <dt>{t("display.paid")}</dt>
              <dd>
                <bdi>{view.message.tendered && money(view.message.tendered)}</bdi>
              </dd>
            </div>
            <div data-figure="change">
              <dt>{t("display.change")}</dt>
              <dd>
                <bdi>{view.message.change && money(view.message.change)}</bdi>
              </dd>
            </div>
          </dl>
          <div className="wn-display-codes">
            {view.message.receiptUrl && <Code text={view.message.receiptUrl} title={t("display.receiptCode")} caption={t("display.receiptCaption")} />}
            {view.message.zatcaQr && <Code text={view.message.zatcaQr} title={t("display.zatcaCode")} caption={t("display.zatcaCaption")} />}
          </div>
        </section>
      )}
    </main>
  );
}

function CartView({ lines, total, money }: { lines: readonly { name: string; qty: number; amount: DisplayMoney }[]; total: string; money: (m: DisplayMoney) => string }) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  const list = useRef<HTMLUListElement>(null);
  // The newest line stays in sight whenever the count of lines changes.
  useLayoutEffect(() => {
    list.current?.lastElementChild?.scrollIntoView?.({ block: "end" });
  }, [lines.length]);
  return (
    <section>
      <h1>{t("display.items")}</h1>
      <ul ref={list} className="wn-display-lines">
        {lines.map((line, i) => (
          <li key={i}>
            <span>{line.name}</span>
            <bdi className="wn-display-qty">× {formatNumber(line.qty, language)}</bdi>
            <bdi className="wn-display-amount">{money(line.amount)}</bdi>
          </li>
        ))}
      </ul>
      <p className="wn-display-total">
        <span>{t("display.total")}</span> <bdi className="wn-display-figure">{total}</bdi>
      </p>
    </section>
  );
}

function Code({ text, title, caption }: { text: string; title: string; caption: string }) {
  const src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(qrCodeSvg(text))}`;
  return (
    <figure>
      <img src={src} alt={title} width={200} height={200} />
      <figcaption>
        <strong>{title}</strong> {caption}
      </figcaption>
    </figure>
  );
}

class DisplayFault extends Component<{ children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  override componentDidCatch(error: unknown) {
    console.error("wendrilo: the customer display failed to render", error);
  }
  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <main id="wn-display" role="alert">
        <section lang="ar" dir="rtl">
          <h1>هذه الشاشة غير متاحة</h1>
          <p>يرجى مراجعة الكاشير.</p>
        </section>
        <section lang="en" dir="ltr">
          <h1>This screen is unavailable</h1>
          <p>Please see the cashier.</p>
        </section>
      </main>
    );
  }
}
