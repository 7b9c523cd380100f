#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/spooler.h"

namespace wendrilo::device::testing {

// A spooler that records every call in order and fails the steps it is told
// to, so the cleanup after each failure can be checked.
class RecordingSpooler final : public Spooler {
 public:
  std::vector<std::string> calls;
  std::vector<std::uint8_t> received;

  std::vector<std::string> names;
  std::optional<std::string> default_name;
  // Step name ("list", "open", "start_document", ...) to the error it answers.
  std::map<std::string, std::string> failures;
  // What each write reports as taken, in turn; when none are left a write takes everything.
  std::deque<std::size_t> write_counts;

  std::expected<std::vector<std::string>, std::string> printer_names() override {
    if (auto error = failure("list")) return std::unexpected(*error);
    return names;
  }
  std::optional<std::string> default_printer() override { return default_name; }
  std::expected<std::unique_ptr<PrinterConnection>, std::string> open(const std::string& name) override {
    calls.push_back("open " + name);
    if (auto error = failure("open")) return std::unexpected(*error);
    return std::make_unique<Connection>(*this);
  }

 private:
  class Connection final : public PrinterConnection {
   public:
    explicit Connection(RecordingSpooler& spooler) : s_(spooler) {}
    std::expected<void, std::string> start_document(std::string_view title) override {
      return s_.step("start_document " + std::string(title), "start_document");
    }
    std::expected<void, std::string> start_page() override { return s_.step("start_page", "start_page"); }
    std::expected<std::size_t, std::string> write(std::span<const std::uint8_t> bytes) override {
      s_.calls.push_back("write " + std::to_string(bytes.size()));
      if (auto error = s_.failure("write")) return std::unexpected(*error);
      std::size_t taken = bytes.size();
      if (!s_.write_counts.empty()) {
        taken = s_.write_counts.front();
        s_.write_counts.pop_front();
      }
      s_.received.insert(s_.received.end(), bytes.begin(), bytes.begin() + taken);
      return taken;
    }
    std::expected<void, std::string> end_page() override { return s_.step("end_page", "end_page"); }
    std::expected<void, std::string> end_document() override { return s_.step("end_document", "end_document"); }
    void close() override { s_.calls.push_back("close"); }

   private:
    RecordingSpooler& s_;
  };

  std::optional<std::string> failure(const std::string& step) const {
    auto it = failures.find(step);
    if (it == failures.end()) return std::nullopt;
    return it->second;
  }
  std::expected<void, std::string> step(std::string call, const std::string& name) {
    calls.push_back(std::move(call));
    if (auto error = failure(name)) return std::unexpected(*error);
    return {};
  }
};

}  // namespace wendrilo::device::testing
