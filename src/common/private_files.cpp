#include "common/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/log.h"

namespace wendrilo::common {

namespace {

constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

std::unexpected<std::error_code> last_error() {
  return std::unexpected(std::error_code(errno, std::system_category()));
}

// The mode without the group's and others' bits; the owner's stay as they are,
// so tightening never grants anything.
mode_t tightened(mode_t mode) { return mode & 07777 & ~kOthersBits; }

void log_failure(const std::string& what, const std::string& path) {
  log_line("cannot make " + path + " private (" + what + "): " + std::strerror(errno));
}

// Deep enough for any tree the program makes; a deeper one is left as it is
// below that depth rather than run out of descriptors.
constexpr int kMaxDepth = 16;

// `dir` is an open directory already made private; its entries are looked at
// without following links, and a directory entry is opened the same way.
void tighten_entries(int dir, const std::string& path, int depth) {
  const int listing = ::dup(dir);
  if (listing < 0) return log_failure("list", path);
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return log_failure("list", path);
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = path + "/" + name;
    struct stat status {};
    if (::fstatat(dir, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      log_failure("look at", child);
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) {
        log_failure("open", child);
        continue;
      }
      if ((status.st_mode & kOthersBits) != 0 && ::fchmod(sub, tightened(status.st_mode)) != 0) {
        log_failure("change", child);
      } else if (depth < kMaxDepth) {
        tighten_entries(sub, child, depth + 1);
      }
      ::close(sub);
    } else if (S_ISREG(status.st_mode) && (status.st_mode & kOthersBits) != 0) {
      // Not a link: the directory is private already, so nobody else can
      // swap the entry for one between the look and the change.
      if (::fchmodat(dir, name.c_str(), tightened(status.st_mode), 0) != 0) log_failure("change", child);
    }
  }
  ::closedir(entries);
}

}  // namespace

std::expected<void, std::error_code> make_private_dir(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return std::unexpected(error);
  struct stat status {};
  if (::stat(dir.c_str(), &status) != 0) return last_error();
  if ((status.st_mode & kOthersBits) != 0 && ::chmod(dir.c_str(), tightened(status.st_mode)) != 0) {
    return last_error();
  }
  return {};
}

std::expected<void, std::error_code> make_private_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, static_cast<mode_t>(kPrivateFile));
  if (fd < 0) return last_error();
  struct stat status {};
  std::expected<void, std::error_code> done;
  if (::fstat(fd, &status) != 0) {
    done = last_error();
  } else if (S_ISREG(status.st_mode) && (status.st_mode & kOthersBits) != 0 &&
             ::fchmod(fd, tightened(status.st_mode)) != 0) {
    done = last_error();
  }
  ::close(fd);
  return done;
}

void make_tree_private(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) log_failure("open", dir.string());
    return;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 ||
      ((status.st_mode & kOthersBits) != 0 && ::fchmod(fd, tightened(status.st_mode)) != 0)) {
    log_failure("change", dir.string());
  } else {
    tighten_entries(fd, dir.string(), 1);
  }
  ::close(fd);
}

}  // namespace wendrilo::common
