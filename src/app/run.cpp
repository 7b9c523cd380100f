/*
 * Starts the program. It registers the app's setup on a shell builder, then builds the
 * configuration and the asset table on a thread with a large stack. It then creates the WebKitGTK
 * window and runs it. Any failure to start ends the program through common::fatal.
 */
#include "app/run.h"

#include <algorithm>
#include <pthread.h>
#include <string_view>

#include "app/compiled_config.h"
#include "app/embedded_assets.h"
#include "app/setup.h"
#include "common/fatal.h"
#include "shell/webkitgtk/window_shell.h"

namespace wendrilo::app {

namespace {

// 8 MiB, the size the fatal message below names.
constexpr std::size_t kContextStack = 8 * 1024 * 1024;

struct Context {
  shell::Config config;
  const shell::AssetTable* assets = nullptr;
};

// The configuration and the asset table are built on a thread of their own with
// a large stack, and only there.
Context build_context() {
  pthread_attr_t attributes;
  pthread_t thread;
  Context context;
  // The conditions short-circuit, so a failed init or a failed stack size stops before any thread
  // is created; each of the three failures is fatal.
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kContextStack) != 0 ||
      pthread_create(
          &thread, &attributes,
          +[](void* out) -> void* {
            pthread_setname_np(pthread_self(), "wendrilo-config");
            auto* context = static_cast<Context*>(out);
            // Writes straight into the caller's context, which the caller reads only after the
            // join below.
            context->config = compiled_config();
            // Only the table's address is kept, and launch dereferences it after this thread has
            // ended.
            context->assets = &embedded_assets();
            return nullptr;
          },
          &context) != 0) {
    common::fatal("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attributes);
  // The join makes the thread's writes visible before context is returned.
  pthread_join(thread, nullptr);
  return context;
}

}  // namespace

void launch(shell::Builder builder, shell::webkitgtk::Options options) {
  Context context = build_context();
  auto window = shell::webkitgtk::WindowShell::build(std::move(builder).build(std::move(context.config)),
                                                     *context.assets, options);
  // A failed build is fatal, with the shell's own message appended.
  if (!window) common::fatal("error while running Wendrilo: " + window.error());
  (*window)->run();
}

void run(std::span<char* const> arguments) {
  shell::Builder builder;
  configure(builder);
  // Automation is on only when some argument equals "--automation" exactly; the first element of
  // arguments is checked as well.
  launch(std::move(builder),
         {.automation = std::ranges::any_of(arguments, [](const char* a) { return std::string_view(a) == "--automation"; })});
}

}  // namespace wendrilo::app
