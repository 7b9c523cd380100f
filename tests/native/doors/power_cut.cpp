// A power cut for a process, loaded with LD_PRELOAD: of the files below
// WENDRILO_POWER_CUT_DIR, whatever was written (write, pwrite, ftruncate) and
// not yet made durable by an fsync or fdatasync of that file is lost.
//
// Every write to such a file is noted with the bytes it replaces; a sync of
// the file forgets its notes. At the WENDRILO_POWER_CUT_AT-th operation on
// those files (writes and syncs alike, counted from 1; only those on files
// named WENDRILO_POWER_CUT_FILE when that is set), the power goes: that
// operation is not done, every noted write is undone, newest first, and the
// process ends at once with status 86. Without WENDRILO_POWER_CUT_AT it only
// notes.
//
// A sync here is only noted, not passed on: the model decides what survives.
// Directory entries (a file made or renamed) are not modelled.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kCutStatus = 86;

// What a write or truncation replaced: the file's bytes from `offset` up to
// its old end (as far as the write reached), and its old size.
struct Undo {
  dev_t device;
  ino_t inode;
  std::string path;
  off_t offset;
  std::string old_bytes;
  off_t old_size;
};

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

struct Model {
  std::mutex mutex;
  std::string dir;
  std::string file;
  long cut_at = 0;
  long count = 0;
  std::vector<Undo> pending;

  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  using Write = ssize_t (*)(int, const void*, size_t);
  using Truncate = int (*)(int, off_t);
  Pwrite pwrite = real<Pwrite>("pwrite64");
  Write write = real<Write>("write");
  Truncate ftruncate = real<Truncate>("ftruncate64");

  Model() {
    if (const char* value = std::getenv("WENDRILO_POWER_CUT_DIR")) dir = value;
    if (const char* value = std::getenv("WENDRILO_POWER_CUT_FILE")) file = value;
    if (const char* value = std::getenv("WENDRILO_POWER_CUT_AT")) cut_at = std::atol(value);
  }

  // The path of a regular file below the directory, or empty.
  std::string tracked_path(int fd) const {
    if (dir.empty()) return {};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return {};
    std::string path(target, static_cast<std::size_t>(n));
    if (path.compare(0, dir.size(), dir) != 0 || path.size() <= dir.size() || path[dir.size()] != '/') return {};
    return path;
  }

  bool counted(const std::string& path) const {
    return file.empty() || path.compare(path.rfind('/') + 1, std::string::npos, file) == 0;
  }

  // Counts the operation; at the chosen one, the power goes.
  void tick(const std::string& path) {
    if (!counted(path)) return;
    if (++count == cut_at) cut();
  }

  [[noreturn]] void cut() {
    for (auto undo = pending.rbegin(); undo != pending.rend(); ++undo) {
      const int fd = ::open(undo->path.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat status {};
      if (::fstat(fd, &status) == 0 && status.st_dev == undo->device && status.st_ino == undo->inode) {
        pwrite(fd, undo->old_bytes.data(), undo->old_bytes.size(), undo->offset);
        ftruncate(fd, undo->old_size);
      }
      ::close(fd);
    }
    ::_exit(kCutStatus);
  }

  // Notes what `bytes` bytes at `offset` (a truncation: everything from
  // `offset` on) are about to replace.
  void note(int fd, const std::string& path, off_t offset, std::size_t bytes, bool truncation) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;
    Undo undo{status.st_dev, status.st_ino, path, offset, {}, status.st_size};
    const off_t end = truncation ? status.st_size : std::min<off_t>(status.st_size, offset + static_cast<off_t>(bytes));
    if (end > offset) {
      undo.old_bytes.resize(static_cast<std::size_t>(end - offset));
      const ssize_t n = ::pread(fd, undo.old_bytes.data(), undo.old_bytes.size(), offset);
      undo.old_bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    pending.push_back(std::move(undo));
  }

  void synced(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;
    std::erase_if(pending,
                  [&](const Undo& undo) { return undo.device == status.st_dev && undo.inode == status.st_ino; });
  }
};

Model& model() {
  static Model instance;
  return instance;
}

template <class Op>
auto written(int fd, off_t offset, std::size_t bytes, bool truncation, Op op) {
  Model& m = model();
  std::string path = m.tracked_path(fd);
  if (path.empty()) return op();
  // Held through the operation: the cut never meets a write half done.
  std::lock_guard lock(m.mutex);
  m.tick(path);
  m.note(fd, path, offset < 0 ? ::lseek(fd, 0, SEEK_CUR) : offset, bytes, truncation);
  return op();
}

template <class Op>
int synced(int fd, Op op) {
  Model& m = model();
  std::string path = m.tracked_path(fd);
  if (path.empty()) return op();
  std::lock_guard lock(m.mutex);
  m.tick(path);
  m.synced(fd);
  return 0;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t bytes) {
  return written(fd, -1, bytes, false, [&] { return model().write(fd, data, bytes); });
}
ssize_t pwrite(int fd, const void* data, size_t bytes, off_t offset) {
  return written(fd, offset, bytes, false, [&] { return model().pwrite(fd, data, bytes, offset); });
}
ssize_t pwrite64(int fd, const void* data, size_t bytes, off_t offset) {
  return written(fd, offset, bytes, false, [&] { return model().pwrite(fd, data, bytes, offset); });
}
int ftruncate(int fd, off_t size) {
  return written(fd, size, 0, true, [&] { return model().ftruncate(fd, size); });
}
int ftruncate64(int fd, off_t size) {
  return written(fd, size, 0, true, [&] { return model().ftruncate(fd, size); });
}
int fsync(int fd) {
  return synced(fd, [&] { return real<int (*)(int)>("fsync")(fd); });
}
int fdatasync(int fd) {
  return synced(fd, [&] { return real<int (*)(int)>("fdatasync")(fd); });
}

}  // extern "C"
