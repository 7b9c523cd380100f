/*
 * Gives the page file access limited to paths recorded as picked. read_file and write_file work on
 * whole files, open yields a numbered handle kept in the app's resource table, and write writes
 * through that handle. Arguments are checked on the calling thread; each blocking system call then
 * runs in a task given to common::spawn, which takes the responder and answers when done.
 */
#include "shell/plugins/fs.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/runtime.h"
#include "shell/app_handle.h"
#include "shell/plugins/arguments.h"

namespace wendrilo::shell::plugins {

namespace {

using common::ordered_json;

class OpenFile : public Resource {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  // Closing in the destructor means every return path, and the last holder of a shared handle,
  // releases the descriptor.
  ~OpenFile() override { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string os_error(std::string_view what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::expected<void, std::string> write_all(int fd, std::span<const std::uint8_t> bytes, const std::string& path) {
  // A write can take fewer bytes than asked: after 4096 of 10000, the span's remaining 5904 are
  // sent next. An interrupted write is retried.
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return std::unexpected(os_error("cannot write", path));
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<ordered_json, std::string> read_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error("cannot open", path));
  OpenFile file(fd);
  // The content is answered as a JSON array with one number per byte.
  ordered_json bytes = ordered_json::array();
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(os_error("cannot read", path));
    if (got == 0) return bytes;
    for (ssize_t i = 0; i < got; ++i) bytes.push_back(buffer[i]);
  }
}

int open_flags(const ordered_json& options) {
  const bool read = flag_member(options, "read", false);
  // Append implies writing, so {"read":true,"append":true} opens with O_RDWR | O_APPEND.
  const bool write = flag_member(options, "write", false) || flag_member(options, "append", false);
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  if (flag_member(options, "append", false)) flags |= O_APPEND;
  if (flag_member(options, "truncate", false)) flags |= O_TRUNC;
  if (flag_member(options, "create", false)) flags |= O_CREAT;
  // createNew adds O_EXCL, so opening fails when the file already exists.
  if (flag_member(options, "createNew", false)) flags |= O_CREAT | O_EXCL;
  return flags;
}

// The header's percent-encoded path, decoded.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a % followed by two hex digits is decoded, so "a%2Fb" becomes "a/b" while "100%" or
    // "%zz" is kept as written.
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void settle(Responder& responder, std::expected<ordered_json, std::string> result) {
  if (result) {
    responder.resolve(std::move(*result));
  } else {
    responder.reject(std::move(result.error()));
  }
}

}  // namespace

FsPlugin::FsPlugin(std::shared_ptr<const PickedPaths> picked) : picked_(std::move(picked)) {}

bool FsPlugin::handle(const AppHandle& app, std::string_view command, Invoke& call) {
  if (command != "open" && command != "read_file" && command != "write" && command != "write_file") return false;
  const ordered_json& args = arguments(call);

  if (command == "write") {
    auto rid = number_member(args, "rid");
    // Ids above 32 bits are refused rather than cut short. A resource that is not an open file
    // casts to null and is refused like an unknown id.
    auto file = rid && *rid <= UINT32_MAX ? std::dynamic_pointer_cast<OpenFile>(app.resources().get(*rid)) : nullptr;
    auto data = args.find("data");
    auto bytes = bytes_from_json(data == args.end() ? common::ordered_json() : *data);
    if (!file || !bytes) {
      refuse(call, name(), command, "needs an open file's rid and the data as numbers from 0 to 255");
      return true;
    }
    // The task holds its own reference to the file, so a close arriving during the write leaves
    // the descriptor open until the write ends. The answer is the count of bytes written.
    common::spawn([file, bytes = std::move(*bytes), responder = std::move(call.responder)]() mutable {
      auto written = write_all(file->fd(), bytes, "the open file");
      settle(responder, written ? std::expected<ordered_json, std::string>(bytes.size())
                                : std::unexpected(written.error()));
    });
    return true;
  }

  std::optional<std::string> named;
  if (command == "write_file") {
    // write_file takes its path from the percent-decoded path header, because its body carries the
    // bytes; the other commands read the path from the arguments.
    if (auto header = call.headers.find("path"); header != call.headers.end()) named = percent_decoded(header->second);
  } else {
    named = text_member(args, "path");
  }
  auto chosen = named ? picked_->find(*named) : std::nullopt;
  if (!chosen) {
    refuse(call, name(), command, "only a file chosen in a dialog during this run can be used");
    return true;
  }
  const std::string path = chosen->string();

  if (command == "read_file") {
    common::spawn([path, responder = std::move(call.responder)]() mutable { settle(responder, read_file(path)); });
  } else if (command == "write_file") {
    // write_file needs a raw byte body; a JSON body is refused.
    auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.body);
    if (!bytes) {
      refuse(call, name(), command, "the file's bytes must be the request body");
      return true;
    }
    common::spawn([path, bytes = std::move(*bytes), responder = std::move(call.responder)]() mutable {
      // The file is created or emptied. Mode 0644 applies only when it is created, further limited
      // by the process's umask.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) return settle(responder, std::unexpected(os_error("cannot open", path)));
      OpenFile file(fd);
      auto written = write_all(fd, bytes, path);
      settle(responder, written ? std::expected<ordered_json, std::string>(nullptr) : std::unexpected(written.error()));
    });
  } else {
    auto options = args.find("options");
    // A missing or non-object options member opens the file read-only.
    int flags = open_flags(options != args.end() && options->is_object() ? *options : ordered_json::object());
    common::spawn([path, flags, app, responder = std::move(call.responder)]() mutable {
      int fd = ::open(path.c_str(), flags, 0644);
      if (fd < 0) return settle(responder, std::unexpected(os_error("cannot open", path)));
      // The answer is the new resource id, which later write and resources close calls name.
      settle(responder, ordered_json(app.resources().add(std::make_shared<OpenFile>(fd))));
    });
  }
  return true;
}

}  // namespace wendrilo::shell::plugins
