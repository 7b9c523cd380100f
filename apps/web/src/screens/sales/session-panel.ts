// Panels beside the cart that a scan leaves as they were: the session keeps every unchanged part as the
// same object, so a panel is drawn again only when a part it reads has changed.
import { memo, type ReactNode } from "react";
import type { SellingSession } from "../../sales/use-cart";

type Panel = <S>(props: { session: SellingSession<S> }) => ReactNode;

export function redrawnOnChangeOf<P extends Panel>(panel: P, reads: (session: SellingSession<unknown>) => readonly unknown[]): P {
  return memo(panel as Panel, (before, after) => {
    const [was, is] = [reads(before.session), reads(after.session)];
    return was.length === is.length && was.every((value, i) => Object.is(value, is[i]));
  }) as unknown as P;
}
