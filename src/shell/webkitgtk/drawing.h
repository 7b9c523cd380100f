#pragma once

#include <filesystem>

namespace wendrilo::shell::webkitgtk {

// How the web view draws. WebKit draws with the GPU by default; on a machine
// without one (no render node under /dev/dri) that GPU is Mesa's software
// OpenGL, and each frame comes late: a scanned line reached the screen 8 to
// 20 ms after it stood in the page, against 2 to 3 ms when WebKit draws with
// the CPU. So without a render node the CPU draws, unless the environment
// already says how. Called before the web view exists: its processes read the
// choice when they start.
void choose_drawing(const std::filesystem::path& devices = "/dev/dri");

}  // namespace wendrilo::shell::webkitgtk
