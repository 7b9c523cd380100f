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
  globalThis.posted = [];
  globalThis.replies = [];
  globalThis.log = [];
  window.webkit = { messageHandlers: { wendrilo: { postMessage(text) {
    posted.push(text);
    return new Promise((resolve) => replies.push(resolve));
  } } } };
)js";

class BridgeScript : public testing::Test {
 protected:
  void SetUp() override {
    context_ = jsc_context_new();
    run(kPage);
    run(std::string(bridge_script()));
  }
  void TearDown() override { g_object_unref(context_); }

  // Runs the script; its microtasks have run when this returns.
  std::string run(const std::string& script) {
    JSCValue* value = jsc_context_evaluate(context_, script.c_str(), static_cast<gssize>(script.size()));
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_get_message(exception);
      jsc_context_clear_exception(context_);
    }
    char* text = jsc_value_is_undefined(value) ? g_strdup("") : jsc_value_to_json(value, 0);
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return out;
  }

  // Calls of one turn, each logging "id:ok:value" once it settles.
  void invoke(int calls) {
    run("for (let i = 0; i < " + std::to_string(calls) +
        "; i++) window.__WENDRILO_INTERNALS__.invoke('c' + i).then("
        "(v) => log.push(`${i + 1}:ok:${v}`), (v) => log.push(`${i + 1}:no:${v}`));");
  }

  JSCContext* context_ = nullptr;
};

// A batch that comes by the reply before an earlier one that comes as a script
// waits for it: the answers settle in the order the shell sent them.
TEST_F(BridgeScript, BatchesApplyInTheirOrderWhicheverRoadTheyTook) {
  invoke(3);
  EXPECT_EQ(run("posted.length"), "1");
  run(R"(replies[0]('[2,[[2,true,"b"],[3,false,"c"]]]'))");
  EXPECT_EQ(run("log"), "[]");
  run(R"(window.__WENDRILO_INTERNALS__.deliver(1, [[1, true, "a"]]))");
  EXPECT_EQ(run("log"), R"(["1:ok:a","2:ok:b","3:no:c"])");
}

// A batch number seen before, an empty reply, and an answer for an id already
// settled change nothing; a channel that throws keeps no answer from the page.
TEST_F(BridgeScript, NothingIsAnsweredTwice) {
  invoke(2);
  run("globalThis.__WENDRILO_CHANNELS__ = { 5: () => { throw new Error('x'); } };");
  run(R"(window.__WENDRILO_INTERNALS__.deliver(1, [[5, {}], [1, true, "a"]]))");
  run(R"(window.__WENDRILO_INTERNALS__.deliver(1, [[2, true, "again"]]))");
  run("replies[0](null)");
  run(R"(window.__WENDRILO_INTERNALS__.deliver(2, [[1, true, "twice"], [2, true, "b"]]))");
  EXPECT_EQ(run("log"), R"(["1:ok:a","2:ok:b"])");
}

// A wrapper of the handler that answers nothing does not fail the calls it
// sent: their answers may still come as a script.
TEST_F(BridgeScript, AWrapperThatAnswersNothingDoesNotFailTheCalls) {
  run("const post = window.webkit.messageHandlers.wendrilo.postMessage;"
      "window.webkit.messageHandlers.wendrilo.postMessage = (text) => { post(text); };");
  invoke(1);
  run(R"(window.__WENDRILO_INTERNALS__.deliver(1, [[1, true, "a"]]))");
  EXPECT_EQ(run("log"), R"(["1:ok:a"])");
}

}  // namespace
}  // namespace wendrilo::shell
