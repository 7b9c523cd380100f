#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace wendrilo::updater {

struct Request {
  std::string method = "GET";
  std::string url;
  // Sent with `content_type` when not empty.
  std::string body;
  std::string content_type;
};

// What a response says before its body.
struct ResponseHead {
  unsigned status = 0;
  // Absent when the server streams without announcing a length.
  std::optional<std::uint64_t> content_length;
};

// Takes the final response. `head` answers whether the body is wanted; the
// body's pieces then go to `chunk` in order as they arrive, until it answers
// that it wants no more.
struct Receiver {
  std::function<bool(const ResponseHead&)> head;
  std::function<bool(std::span<const std::uint8_t>)> chunk;
};

// Sends the request over http or https (TLS 1.2 or 1.3 with the system's trust
// store, named groups and cipher suites fixed here) and streams the response;
// a GET follows up to five redirects. Each step gives up after 30 seconds of
// silence. The error is a sentence naming the address. Blocks the calling
// thread: call it from a task of the shared runtime.
std::expected<ResponseHead, std::string> fetch(const Request& request, const Receiver& receiver);

struct Response {
  unsigned status = 0;
  std::string body;
};

// The whole response of a small answer; a body over 1 MiB is an error.
std::expected<Response, std::string> fetch_text(const Request& request);

}  // namespace wendrilo::updater
