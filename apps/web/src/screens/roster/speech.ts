// Speech recognition where the web view offers it (the desktop's does not): one answer, then stop.
interface Recognition {
  lang: string;
  interimResults: boolean;
  onresult: ((event: { results: ArrayLike<ArrayLike<{ transcript: string }>> }) => void) | null;
  onerror: (() => void) | null;
  onend: (() => void) | null;
  start(): void;
  stop(): void;
}

type RecognitionClass = new () => Recognition;

export function speechRecognition(scope: object = globalThis): RecognitionClass | null {
  const found = (scope as { SpeechRecognition?: unknown; webkitSpeechRecognition?: unknown }).SpeechRecognition ??
    (scope as { webkitSpeechRecognition?: unknown }).webkitSpeechRecognition;
  return typeof found === "function" ? (found as RecognitionClass) : null;
}

/** Listens once; resolves with what was heard, or "" when nothing was. */
export function listenOnce(Recognizer: RecognitionClass, language: string): Promise<string> {
  return new Promise((resolve) => {
    const recognizer = new Recognizer();
    let heard = "";
    recognizer.lang = language === "en" ? "en-US" : "ar-SA";
    recognizer.interimResults = false;
    recognizer.onresult = (event) => {
      heard = Array.from(event.results, (result) => result[0]?.transcript ?? "").join(" ").trim();
    };
    recognizer.onerror = () => resolve("");
    recognizer.onend = () => resolve(heard);
    recognizer.start();
  });
}
