// Settings → cashier screen: the customer display of this device, a second window facing the customer.
// Native hosts show both controls disabled with the note: the display works in a browser only.
import { useEffect, useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { failureText } from "../../app/denied-text";
import { Actions, Button, Switch } from "@wendrilo/ui";

export const DISPLAY_WINDOW_NAME = "wendrilo-customer-display";
export const DISPLAY_WINDOW_FEATURES = "popup=yes,width=1024,height=768";

export interface CustomerDisplayModel {
  /** The desktop program or another native shell. */
  readonly native: boolean;
  read(): Promise<boolean>;
  write(on: boolean): Promise<void>;
  /** Opens the display's window; null when the browser blocked it. */
  openWindow(): Window | null;
}

export function CustomerDisplaySwitch({ model }: { model: CustomerDisplayModel }) {
  const { t } = useTranslation();
  const id = useId();
  const [on, setOn] = useState(false);
  const [message, setMessage] = useState("");
  // A choice made before the stored switch was read wins over it.
  const chosen = useRef(false);
  useEffect(() => {
    let live = true;
    if (!model.native) void model.read().then((value) => live && !chosen.current && setOn(value));
    return () => {
      live = false;
    };
  }, [model]);
  const turn = (value: boolean) => {
    chosen.current = true;
    setOn(value);
    model.write(value).then(
      () => setMessage(t("settings.savedHere")),
      (error: unknown) => setMessage(failureText(t, error, "settings.saveFailed")),
    );
  };
  const open = () => {
    if (model.openWindow() === null) setMessage(t("settings.display.blocked"));
    else turn(true);
  };
  const described = model.native ? `${id}-note` : undefined;
  return (
    <div className="wn-settings-group">
      <Switch label={t("settings.display.switch")} aria-describedby={described} checked={on} disabled={model.native} onChange={turn} />
      <Actions>
        <Button disabled={model.native} aria-describedby={described} onClick={open}>
          {t("settings.display.open")}
        </Button>
      </Actions>
      {model.native ? (
        <p id={described} className="wn-field-hint">
          {t("settings.display.nativeNote")}
        </p>
      ) : null}
      <p role="status">{message}</p>
    </div>
  );
}
