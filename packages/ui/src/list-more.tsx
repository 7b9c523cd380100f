// The foot of a list that shows a page at a time: how many of how many are shown, and the way to the rest.
// Texts come from the screen, already in the person's language.
import { Button } from "./button";

export interface ListMoreProps {
  /** "Showing 100 of 1,234", with the numbers formatted for the language. */
  readonly countText: string;
  /** The button's text; the button is left out when everything is shown. */
  readonly moreText: string;
  readonly hasMore: boolean;
  readonly busy?: boolean;
  readonly onMore: () => void;
}

export function ListMore({ countText, moreText, hasMore, busy = false, onMore }: ListMoreProps) {
  return (
    <div className="wn-list-more">
      <p role="status" data-figure="list-count">{countText}</p>
      {hasMore ? (
        <Button data-action="show-more" disabled={busy} onClick={onMore}>
          {moreText}
        </Button>
      ) : null}
    </div>
  );
}
