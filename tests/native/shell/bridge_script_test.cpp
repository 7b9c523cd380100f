// The page's side of the bridge, run in a bare JavaScript context with a
// stand-in for the window's message handler.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "shell/bridge.h"

namespace wendrilo::shell {
namespace {

// The handler keeps each message and the function that settles its reply.
constexpr const char* kPage = R"js(
  globalThis.window = globalThis;
  globalThis.queueMicrotask = (task) => Promise.resolve().then(task);
  globalThis.crypto = { getRandomValues(bytes) {
    for (let i = 0; i < bytes.length; i++) bytes[i] = Math.floor(Math.random() * 256);
    return bytes;
  } };
  globalThis.posted = [];
  globalThis.replies = [];
  globalThis.log = [];
  window.webkit = { messageHandlers: { wendrilo: { postMessage(text) {
    posted.push(text);
    return new Promise((resolve) => replies.push(resolve));
  } } } };
  globalThis.deliver = (...batch) => window.__WENDRILO_INTERNALS__.deliver(...batch);
)js";

class BridgeScript : public testing::Test {
 protected:
  void SetUp() override { context_ = page(); }
  void TearDown() override { g_object_unref(context_); }

  static JSCContext* page() {
    JSCContext* context = jsc_context_new();
    run(context, kPage);
    run(context, std::string(bridge_script()));
    return context;
  }

  // Runs the script; its microtasks have run when this returns.
  static std::string run(JSCContext* context, const std::string& script) {
    JSCValue* value = jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
    if (JSCException* exception = jsc_context_get_exception(context)) {
      ADD_FAILURE() << jsc_exception_get_message(exception);
      jsc_context_clear_exception(context);
    }
    char* text = jsc_value_is_undefined(value) ? g_strdup("") : jsc_value_to_json(value, 0);
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return out;
  }
  std::string run(const std::string& script) { return run(context_, script); }

  // Calls of one turn, each logging "id:ok:value" once it settles.
  void invoke(int calls) {
    run("for (let i = 0; i < " + std::to_string(calls) +
        "; i++) window.__WENDRILO_INTERNALS__.invoke('c' + i).then("
        "(v) => log.push(`${i + 1}:ok:${v}`), (v) => log.push(`${i + 1}:no:${v}`));");
  }

  // The page's token, as a JavaScript string, from the first message it posted.
  std::string token() { return run("posted[0].slice(0, 32)"); }

  JSCContext* context_ = nullptr;
};

// Every message begins with the page's token, the same for all its messages
// and drawn again by another page; the calls follow it.
TEST_F(BridgeScript, MessagesCarryTheirPagesToken) {
  invoke(1);
  invoke(2);
  EXPECT_EQ(run("posted.length"), "2");
  EXPECT_EQ(run("/^[0-9a-f]{32}$/.test(posted[0].slice(0, 32))"), "true");
  EXPECT_EQ(run("posted[1].slice(0, 32) === posted[0].slice(0, 32)"), "true");
  EXPECT_EQ(run("JSON.parse(posted[1].slice(32)).map((call) => call.id)"), "[2,3]");
  JSCContext* other = page();
  run(other, "window.__WENDRILO_INTERNALS__.invoke('c')");
  EXPECT_NE(run(other, "posted[0].slice(0, 32)"), token());
  g_object_unref(other);
}

// A batch that comes by the reply before an earlier one that comes as a script
// waits for it: the answers settle in the order the shell sent them.
TEST_F(BridgeScript, BatchesApplyInTheirOrderWhicheverRoadTheyTook) {
  invoke(3);
  EXPECT_EQ(run("posted.length"), "1");
  run(R"(replies[0]('[2,[[2,true,"b"],[3,false,"c"]]]'))");
  EXPECT_EQ(run("log"), "[]");
  run("deliver(" + token() + R"(, 1, [[1, true, "a"]]))");
  EXPECT_EQ(run("log"), R"(["1:ok:a","2:ok:b","3:no:c"])");
}

// A script under another page's token settles nothing here and takes none of
// this page's numbers: a page that went may have had its answers numbered
// from one too.
TEST_F(BridgeScript, AScriptUnderAnotherTokenChangesNothing) {
  invoke(2);
  run(R"(deliver("00000000000000000000000000000000", 1, [[1, true, "other"]]))");
  run(R"(deliver(undefined, 1, [[1, true, "none"]]))");
  EXPECT_EQ(run("log"), "[]");
  run("deliver(" + token() + R"(, 1, [[1, true, "a"]]))");
  run(R"(replies[0]('[2,[[2,true,"b"]]]'))");
  EXPECT_EQ(run("log"), R"(["1:ok:a","2:ok:b"])");
}

// A batch number seen before, an empty reply, and an answer for an id already
// settled change nothing; a channel that throws keeps no answer from the page.
TEST_F(BridgeScript, NothingIsAnsweredTwice) {
  invoke(2);
  const std::string mine = token();
  run("globalThis.__WENDRILO_CHANNELS__ = { 5: () => { throw new Error('x'); } };");
  run("deliver(" + mine + R"(, 1, [[5, {}], [1, true, "a"]]))");
  run("deliver(" + mine + R"(, 1, [[2, true, "again"]]))");
  run("replies[0](null)");
  run("deliver(" + mine + R"(, 2, [[1, true, "twice"], [2, true, "b"]]))");
  EXPECT_EQ(run("log"), R"(["1:ok:a","2:ok:b"])");
}

// A wrapper of the handler that does not hand on the reply leaves the page
// waiting only for what would have come by it; scripts still settle calls.
TEST_F(BridgeScript, AWrapperThatDropsTheReplyBreaksNothingElse) {
  run("const post = window.webkit.messageHandlers.wendrilo.postMessage;"
      "window.webkit.messageHandlers.wendrilo.postMessage = (text) => { post(text); };");
  invoke(1);
  run("deliver(" + token() + R"(, 1, [[1, true, "a"]]))");
  EXPECT_EQ(run("log"), R"(["1:ok:a"])");
}

}  // namespace
}  // namespace wendrilo::shell
