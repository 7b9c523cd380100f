/*
 * Writes files so that a crash leaves either the old content or the new content. write_synced
 * builds a temporary file with the requested mode, writes every byte to it and flushes it.
 * write_file_atomic then renames it over the target, while create_file_once hard-links it into
 * place so that an existing target is never replaced. After either step, sync_directory flushes
 * the directory entry, and each error names the step, the path and errno's text.
 */
#include "common/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wendrilo::common {

namespace {

std::unexpected<std::string> system_error(std::string_view step, const std::filesystem::path& path) {
  return std::unexpected(std::string(step) + " " + path.string() + ": " + std::strerror(errno));
}

// A single write may take only part of the bytes, so this loops until all of them are written;
// EINTR retries, and a zero-byte write is reported as EIO so the loop cannot spin forever.
std::expected<void, std::string> write_all(int fd, std::string_view bytes,
                                           const std::filesystem::path& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error("write", path);
    if (n == 0) {
      errno = EIO;
      return system_error("write", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::string> write_synced(const std::filesystem::path& path, std::string_view bytes,
                                              std::filesystem::perms mode) {
  // O_TRUNC empties a leftover temporary file; a new file starts readable by its owner only until
  // fchmod sets the requested mode.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(kPrivateFile));
  if (fd < 0) return system_error("open", path);
  std::expected<void, std::string> written;
  // A stale temporary file keeps the mode it was made with: set it again.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) written = system_error("chmod", path);
  if (written) written = write_all(fd, bytes, path);
  if (written && ::fsync(fd) != 0) written = system_error("flush", path);
  // The descriptor is closed on every path; a close error is reported only when no earlier step
  // failed, so the first error is the one returned.
  if (::close(fd) != 0 && written) written = system_error("close", path);
  return written;
}

}  // namespace

void sync_directory(const std::filesystem::path& dir) {
  // An empty parent path means the target is in the current directory, so "." is flushed instead.
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The entry has been made; a directory that cannot be flushed still holds it.
  (void)::fsync(fd);
  ::close(fd);
}

std::filesystem::path json_tmp_path(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  // For "lan-client.json" the dot is at 10, and the name becomes "lan-client.json.tmp"; ".hidden"
  // and "notes" have no extension and become ".hidden.json.tmp" and "notes.json.tmp".
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    name += ".json.tmp";
  } else {
    name.replace(dot + 1, std::string::npos, "json.tmp");
  }
  return target.parent_path() / name;
}

std::expected<void, std::string> write_json_atomic(const std::filesystem::path& target,
                                                   std::string_view bytes) {
  return write_file_atomic(target, json_tmp_path(target), bytes);
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& target,
                                                   const std::filesystem::path& tmp, std::string_view bytes,
                                                   std::filesystem::perms mode) {
  if (auto written = write_synced(tmp, bytes, mode); !written) return written;
  if (::rename(tmp.c_str(), target.c_str()) != 0) return system_error("rename", target);
  sync_directory(target.parent_path());
  return {};
}

std::expected<void, std::string> create_file_once(const std::filesystem::path& target,
                                                  const std::filesystem::path& tmp, std::string_view bytes,
                                                  std::filesystem::perms mode) {
  if (auto written = write_synced(tmp, bytes, mode); !written) {
    ::unlink(tmp.c_str());
    return written;
  }
  const int linked = ::link(tmp.c_str(), target.c_str());
  // errno is saved before unlink can overwrite it, so the error reports why link failed, such as a
  // target that already exists.
  const int link_errno = errno;
  ::unlink(tmp.c_str());
  if (linked != 0) {
    errno = link_errno;
    return system_error("link", target);
  }
  sync_directory(target.parent_path());
  return {};
}

}  // namespace wendrilo::common
