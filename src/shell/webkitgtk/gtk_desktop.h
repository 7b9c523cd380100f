#pragma once

#include <gtk/gtk.h>

#include "shell/desktop.h"

namespace wendrilo::shell::webkitgtk {

// The desktop services of a GTK window: the system's URI handler, native file
// choosers and message dialogs, and the process itself.
class GtkDesktop : public Desktop {
 public:
  GtkDesktop(GtkWindow* window, std::string title);

  std::expected<void, std::string> open_uri(const std::string& uri) override;
  void choose_files(FileDialog dialog, std::function<void(std::vector<std::filesystem::path>)> done) override;
  void show_message(MessageDialog dialog, std::function<void()> done) override;
  [[noreturn]] void exit(int code) override;
  std::string restart() override;

 private:
  GtkWindow* window_;
  std::string title_;
  // Where the program was started from; a restart runs what lies there then.
  std::optional<std::filesystem::path> executable_;
};

}  // namespace wendrilo::shell::webkitgtk
