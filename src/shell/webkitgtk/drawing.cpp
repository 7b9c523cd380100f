/*
 * Sets WebKit's CPU-drawing variable when the devices directory holds no render node and the
 * variable is not already set.
 */
#include "shell/webkitgtk/drawing.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace wendrilo::shell::webkitgtk {

namespace {

// WebKit's own switch; its web and GPU processes inherit it.
constexpr const char* kCpuDrawing = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

bool has_render_node(const std::filesystem::path& devices) {
  std::error_code error;
  // A missing or unreadable directory ends the scan with no node found, which leads to CPU
  // drawing.
  for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end; it.increment(error)) {
    if (std::string_view(it->path().filename().native()).starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

void choose_drawing(const std::filesystem::path& devices) {
  if (std::getenv(kCpuDrawing) || has_render_node(devices)) return;
  ::setenv(kCpuDrawing, "1", 0);
}

}  // namespace wendrilo::shell::webkitgtk
