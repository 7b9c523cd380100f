/*
 * Writes log lines to standard error and, once log_to_file has set one, to a size-capped file
 * shared by all threads under one mutex. Each file line is stamped with the UTC time and cut if it
 * is too long. When the counted size passes max_bytes, the file is moved to path.1.
 * log_fatal_report writes through the same append step, but only when the mutex is free.
 */
#include "common/log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wendrilo::common {

namespace {

// A line longer than this is cut in the file: one runaway message cannot fill it.
constexpr std::size_t kMostLineBytes = 4096;

struct LogFile {
  std::mutex mutex;
  int fd = -1;
  std::filesystem::path path;
  std::uintmax_t max_bytes = 0;
  // Starts at the opened file's existing length; only a successful write adds to it.
  std::uintmax_t size = 0;
};

LogFile& log_file() {
  static LogFile file;  // never destroyed before the last line of a detached thread
  return file;
}

int open_log(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

std::string stamped(std::string_view line) {
  std::string out = fmt::format("{:%Y-%m-%dT%H:%M:%S}Z ", std::chrono::floor<std::chrono::seconds>(
                                                               std::chrono::system_clock::now()));
  // The cut drops the line's own line break, so " [cut]\n" ends it instead.
  if (line.size() > kMostLineBytes) {
    out.append(line.substr(0, kMostLineBytes));
    out.append(" [cut]\n");
  } else {
    out.append(line);
  }
  return out;
}

// Called with the mutex held.
void append(LogFile& file, std::string_view line) {
  if (file.fd < 0) return;
  const std::string text = stamped(line);
  if (::write(file.fd, text.data(), text.size()) > 0) file.size += text.size();
  // The rename replaces any earlier ".1" file; if reopening fails, fd stays -1 and later lines
  // reach only standard error.
  if (file.size <= file.max_bytes) return;
  ::close(file.fd);
  std::filesystem::path older = file.path;
  older += ".1";
  std::error_code ignored;
  std::filesystem::rename(file.path, older, ignored);
  file.fd = open_log(file.path);
  file.size = 0;
}

}  // namespace

void log_line(std::string_view text) {
  std::string line = "[wendrilo] ";
  line.append(text);
  line.push_back('\n');
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  LogFile& file = log_file();
  std::lock_guard lock(file.mutex);
  append(file, line);
}

std::expected<void, std::string> log_to_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
  std::error_code error;
  // The folder is made only when missing and then set to owner-only; an error from setting its
  // permissions is ignored.
  if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), error)) {
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return std::unexpected(fmt::format("cannot make {}: {}", path.parent_path().string(), error.message()));
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all, error);
  }
  const int fd = open_log(path);
  if (fd < 0) return std::unexpected(fmt::format("cannot open {}: {}", path.string(), std::strerror(errno)));
  struct stat facts {};
  // A directory, device or pipe at the path is refused, since only a regular file can be measured
  // and renamed.
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    ::close(fd);
    return std::unexpected(fmt::format("{} is not a file", path.string()));
  }
  LogFile& file = log_file();
  std::lock_guard lock(file.mutex);
  // The old descriptor is closed under the lock, so no thread writes to it after it closes.
  if (file.fd >= 0) ::close(file.fd);
  file.fd = fd;
  file.path = path;
  file.max_bytes = max_bytes;
  file.size = static_cast<std::uintmax_t>(facts.st_size);
  return {};
}

void log_fatal_report(std::string_view report) {
  LogFile& file = log_file();
  // Waiting could deadlock if the failing thread holds the mutex; then the report reaches only
  // standard error.
  std::unique_lock lock(file.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  append(file, report);
}

}  // namespace wendrilo::common
