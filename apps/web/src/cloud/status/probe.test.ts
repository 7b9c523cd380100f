import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startStatusProbe, type ProbeSurroundings } from "./probe";

class Page extends EventTarget {
  visibilityState: DocumentVisibilityState = "visible";
  show(state: DocumentVisibilityState) {
    this.visibilityState = state;
    this.dispatchEvent(new Event("visibilitychange"));
  }
}

describe("the status probe", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function surroundings() {
    const page = new Page();
    const connection = new EventTarget();
    const answers: ((response: Response) => void)[] = [];
    const fetch = vi.fn(() => new Promise<Response>((resolve) => answers.push(resolve)));
    const world: ProbeSurroundings = { page, connection, online: () => true, fetch };
    const answerAll = async () => {
      for (const answer of answers.splice(0)) answer(Response.json({ incidents: [] }));
      await vi.advanceTimersByTimeAsync(0);
    };
    return { world, page, connection, fetch, answerAll };
  }

  it("keeps one chain of probes when the page is shown again while a probe is out", async () => {
    const { world, page, fetch, answerAll } = surroundings();
    const onAnswer = vi.fn();
    const stop = startStatusProbe({ baseUrl: "https://cloud.test", onAnswer, surroundings: world });
    expect(fetch).toHaveBeenCalledTimes(1);
    page.show("hidden");
    page.show("visible");
    await answerAll();
    expect(onAnswer).toHaveBeenCalledTimes(1);

    for (const minute of [1, 2, 3]) {
      await vi.advanceTimersByTimeAsync(60_000);
      await answerAll();
      expect(fetch).toHaveBeenCalledTimes(1 + minute);
    }
    stop();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(fetch).toHaveBeenCalledTimes(4);
  });

  it("clears the banner when the connection drops, and asks again when it returns", async () => {
    const { world, connection, fetch, answerAll } = surroundings();
    const onAnswer = vi.fn();
    const stop = startStatusProbe({ baseUrl: "https://cloud.test", onAnswer, surroundings: world });
    await answerAll();
    connection.dispatchEvent(new Event("offline"));
    expect(onAnswer).toHaveBeenLastCalledWith(null);
    connection.dispatchEvent(new Event("online"));
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(fetch).toHaveBeenLastCalledWith("https://cloud.test/api/status", expect.objectContaining({ credentials: "omit" }));
    stop();
  });
});
