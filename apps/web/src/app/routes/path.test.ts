import { describe, expect, it, vi } from "vitest";
import { navigate, NAVIGATE_EVENT, replaceTab, type Browser } from "./navigate";
import { parseRoute, routePath, underBase } from "./path";

describe("reading a path", () => {
  it.each([
    ["/pos/reports/taxReturn", "reports", "taxReturn"],
    ["/pos/reports/nosuch", "home", null],
    ["/pos/reports/", "reports", null],
    ["/pos", "home", null],
    ["/", "home", null],
    ["", "home", null],
    ["/pos/", "home", null],
    ["/pos/sales", "sales", null],
    ["/sales", "sales", null],
    ["/pos/products/labels//", "products", "labels"],
    ["/pos/reports/%74axReturn", "reports", "taxReturn"],
    ["/pos/reports/%E0%A4%A", "home", null],
    ["/pos/sales/extra", "home", null],
    ["/pos/nosuch", "home", null],
    ["/posx/sales", "home", null],
    ["/pos/display", "home", null],
  ])("%s opens %s on tab %s", (path, route, tab) => expect(parseRoute(path)).toEqual({ route, tab }));
});

describe("writing a path", () => {
  it.each([
    ["home", null, "/pos"],
    ["sales", null, "/pos/sales"],
    ["reports", "profitLoss", "/pos/reports/profitLoss"],
    ["reports", "nosuch", "/pos/reports"],
    ["sales", "anything", "/pos/sales"],
  ] as const)("%s with tab %s is %s", (route, tab, path) => expect(routePath(route, tab)).toBe(path));

  it.each([
    ["/sales", "/pos/sales"],
    ["/", "/pos"],
    ["/index.html", "/pos/index.html"],
    ["/pos", null],
    ["/pos/reports", null],
    ["/position", "/pos/position"],
  ])("the desktop moves %s to %s", (path, moved) => expect(underBase(path)).toBe(moved));
});

function fakeBrowser(pathname: string, search = "") {
  const pushes: string[] = [];
  const replaces: string[] = [];
  const events: string[] = [];
  const browser: Browser = {
    location: { pathname, search, hash: "" },
    history: {
      pushState: (_d, _u, url) => {
        pushes.push(url);
        browser.location.pathname = url;
      },
      replaceState: (_d, _u, url) => void replaces.push(url),
    },
    dispatchEvent: (event) => {
      events.push(event.type);
      return true;
    },
  };
  return { browser, pushes, replaces, events };
}

describe("navigating", () => {
  it("pushes a new path and fires the event", () => {
    const { browser, pushes, events } = fakeBrowser("/pos");
    navigate("reports", "zakat", browser);
    expect(pushes).toEqual(["/pos/reports/zakat"]);
    expect(events).toEqual([NAVIGATE_EVENT]);
  });

  it("going to the current route again pushes nothing but still fires the event", () => {
    const { browser, pushes, events } = fakeBrowser("/pos/sales");
    navigate("sales", null, browser);
    expect(pushes).toEqual([]);
    expect(events).toEqual([NAVIGATE_EVENT]);
  });

  it("a tab change replaces the entry and keeps the query", () => {
    const { browser, pushes, replaces, events } = fakeBrowser("/pos/reports", "?from=2024-01-01");
    replaceTab("reports", "endOfDay", browser);
    expect(pushes).toEqual([]);
    expect(replaces).toEqual(["/pos/reports/endOfDay?from=2024-01-01"]);
    expect(events).toEqual([NAVIGATE_EVENT]);
  });

  it("a listener sees the event", () => {
    const seen = vi.fn();
    const target = new EventTarget();
    target.addEventListener(NAVIGATE_EVENT, seen);
    navigate("home", null, { ...fakeBrowser("/pos/sales").browser, dispatchEvent: (e) => target.dispatchEvent(e) });
    expect(seen).toHaveBeenCalledTimes(1);
  });
});
