/*
 * Printing over CUPS. system_spooler hands out a CupsSpooler, and each of its three calls opens
 * its own connection to the configured server through connect. open resolves the named destination
 * and returns a CupsJob owning that connection and destination; the caller starts the document,
 * writes the raw bytes, ends the document, then closes. Errors carry the CUPS client's last error
 * text.
 */
#include "device/linux/cups_spooler.h"

#include <cups/cups.h>
#include <fmt/format.h>

namespace wendrilo::device {

std::unique_ptr<Spooler> system_spooler() { return std::make_unique<linux::CupsSpooler>(); }

namespace linux {

namespace {

constexpr int kConnectTimeoutMs = 30000;

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

std::expected<Http, std::string> connect() {
  const char* server = cupsServer();
  // The encryption setting comes from the client configuration; the 1 asks for a blocking connect,
  // waiting up to kConnectTimeoutMs.
  Http http(httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr));
  if (!http) {
    // A server path is a local socket and is shown alone; a host name gets its port, as in
    // "localhost:631".
    std::string where = server[0] == '/' ? server : fmt::format("{}:{}", server, ippPort());
    return std::unexpected(fmt::format("the print server {} cannot be reached: {}", where, cupsLastErrorString()));
  }
  return http;
}

// A job on one connection: created by start_document, closed by end_document.
class CupsJob final : public PrinterConnection {
 public:
  CupsJob(Http http, Dest dest) : http_(std::move(http)), dest_(std::move(dest)) {}

  std::expected<void, std::string> start_document(std::string_view title) override {
    std::string name(title);
    // No options are sent; a job id of 0 means CUPS refused to create the job.
    job_id_ = cupsCreateJob(http_.get(), dest_->name, name.c_str(), 0, nullptr);
    if (job_id_ == 0) return std::unexpected(std::string(cupsLastErrorString()));
    // CUPS_FORMAT_RAW sends the bytes unfiltered, and the final 1 marks this as the job's only
    // document.
    if (cupsStartDocument(http_.get(), dest_->name, job_id_, name.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      std::string error = cupsLastErrorString();
      // A job that never got its document would wait in the queue until the server gives up on it.
      cupsCancelJob2(http_.get(), dest_->name, job_id_, 0);
      return std::unexpected(std::move(error));
    }
    return {};
  }

  // Raw documents have no pages.
  std::expected<void, std::string> start_page() override { return {}; }
  std::expected<void, std::string> end_page() override { return {}; }

  std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> bytes) override {
    // All bytes go in one request write, so success always reports the full span size.
    if (cupsWriteRequestData(http_.get(), reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
        HTTP_STATUS_CONTINUE) {
      return std::unexpected(std::string(cupsLastErrorString()));
    }
    return bytes.size();
  }

  std::expected<void, std::string> end_document() override {
    // Statuses above IPP_STATUS_OK_EVENTS_COMPLETE are the error range, so any success status
    // passes.
    if (cupsFinishDocument(http_.get(), dest_->name) > IPP_STATUS_OK_EVENTS_COMPLETE) {
      return std::unexpected(std::string(cupsLastErrorString()));
    }
    return {};
  }

  void close() override {
    // The destination is released before the connection; both resets do nothing on a second close.
    dest_.reset();
    http_.reset();
  }

 private:
  Http http_;
  Dest dest_;
  int job_id_ = 0;
};

}  // namespace

std::expected<std::vector<std::string>, std::string> CupsSpooler::printer_names() {
  auto http = connect();
  if (!http) return std::unexpected(http.error());
  cups_dest_t* dests = nullptr;
  // dests receives queues and their instances alike and is freed below with the same count.
  int count = cupsGetDests2(http->get(), &dests);
  // No queues at all also leaves a not-found status behind.
  if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
    return std::unexpected(std::string(cupsLastErrorString()));
  }
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // Instances are saved option sets of a queue, not printers of their own.
    if (!dests[i].instance) names.emplace_back(dests[i].name);
  }
  cupsFreeDests(count, dests);
  return names;
}

std::optional<std::string> CupsSpooler::default_printer() {
  auto http = connect();
  if (!http) return std::nullopt;
  // A null name asks for the default destination; having none gives no default rather than an
  // error.
  Dest dest(cupsGetNamedDest(http->get(), nullptr, nullptr));
  if (!dest) return std::nullopt;
  return std::string(dest->name);
}

std::expected<std::unique_ptr<PrinterConnection>, std::string> CupsSpooler::open(const std::string& name) {
  auto http = connect();
  if (!http) return std::unexpected(http.error());
  Dest dest(cupsGetNamedDest(http->get(), name.c_str(), nullptr));
  if (!dest) return std::unexpected(std::string(cupsLastErrorString()));
  return std::make_unique<CupsJob>(std::move(*http), std::move(dest));
}

}  // namespace linux
}  // namespace wendrilo::device
