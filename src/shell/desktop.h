#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wendrilo::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileDialog {
  enum class Kind { open, save };
  Kind kind = Kind::open;
  std::optional<std::string> title;
  std::optional<std::filesystem::path> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
};

struct MessageDialog {
  enum class Level { info, warning, error };
  std::string message;
  std::optional<std::string> title;
  Level level = Level::info;
};

// What the plugins need of the desktop. A window back end provides it; every
// operation is called on the main thread, and the callbacks run there too.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // Hands a URL to the system's default handler (browser, mail, phone).
  virtual std::expected<void, std::string> open_uri(const std::string& uri) = 0;
  // Shows a file chooser; the paths the user chose, empty when cancelled.
  virtual void choose_files(FileDialog dialog, std::function<void(std::vector<std::filesystem::path>)> done) = 0;
  virtual void show_message(MessageDialog dialog, std::function<void()> done) = 0;
  [[noreturn]] virtual void exit(int code) = 0;
  // Replaces the program by a fresh start with the arguments it had; returns
  // only when that failed, with the reason.
  virtual std::string restart() = 0;
};

}  // namespace wendrilo::shell
