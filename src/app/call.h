#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/answers.h"
#include "app/decode.h"
#include "shell/app_handle.h"

namespace wendrilo::app {

// One command call on its way through its task: states, arguments, answer.
// A failed lookup or decode rejects the call with the shell's text and answers
// empty; the command then returns without doing any work.
//
// Built once, where the dispatcher matched the call, from what its task uses:
// the command's name as the command table holds it (a name that lives as long
// as the program, so no copy of the page's text travels with the call), the
// arguments and the answer channel.
class Call {
 public:
  Call(shell::AppHandle app, std::string_view command, shell::Body&& args, shell::Responder&& responder);
  Call(Call&&) = default;
  Call& operator=(Call&&) = default;
  ~Call();

  const shell::AppHandle& app() const { return app_; }
  std::string_view command() const { return command_; }

  // The app-lifetime state of type T, which the command names `field`.
  template <class T>
  std::shared_ptr<T> state(std::string_view field) {
    auto value = app_.state<T>();
    if (!value) reject_state(field);
    return value;
  }
  // The same for work done within the call, which holds the application.
  template <class T>
  T* borrowed_state(std::string_view field) {
    auto* value = app_.borrowed_state<T>();
    if (!value) reject_state(field);
    return value;
  }

  template <class T>
  std::optional<T> required(std::string_view key) {
    auto found = lookup(key);
    if (!found) return std::nullopt;
    if (!*found) {
      reject_missing(key);
      return std::nullopt;
    }
    return decode<T>(key, **found);
  }

  // Absent and null both give an empty inner value.
  template <class T>
  std::optional<std::optional<T>> optional(std::string_view key) {
    auto found = lookup(key);
    if (!found) return std::nullopt;
    if (!*found || (*found)->is_null()) return std::optional<T>();
    auto value = decode<T>(key, **found);
    if (!value) return std::nullopt;
    return std::optional<T>(std::move(*value));
  }

  // The arguments when the bridge read them apart as a statement's; null
  // otherwise (read them by key then).
  const shell::StatementArgs* statement() const { return std::get_if<shell::StatementArgs>(&args_); }

  void settle(Answer answer);
  // Settles with a value the command wrote as compact JSON text, or its error.
  void settle_written(std::expected<std::string, CommandError> result);
  // Settles with a count as respond_count would, its digits written straight
  // into the answer, or its error.
  void settle_count(const std::expected<std::uint64_t, CommandError>& result);
  bool settled() const { return responder_.settled(); }
  // Rejects a call whose work failed outside any command error (an exception
  // left the task), with a plain text as the shell's own rejections are.
  void reject_failure(std::string_view what);

 private:
  // The key's value, null pointer when absent; empty after rejecting a bytes payload.
  std::optional<const common::ordered_json*> lookup(std::string_view key);

  template <class T>
  std::optional<T> decode(std::string_view key, const common::ordered_json& value) {
    auto decoded = Decode<T>::from(value);
    if (!decoded) {
      reject_args(key, decoded.error());
      return std::nullopt;
    }
    return std::move(*decoded);
  }

  void reject_args(std::string_view key, std::string_view detail);
  void reject_missing(std::string_view key);
  void reject_state(std::string_view field);

  shell::AppHandle app_;
  std::string_view command_;
  shell::Body args_;
  shell::Responder responder_;
};

// Rejects the call, if still unsettled, for an exception that left its work.
void reject_escaped(Call& call, std::exception_ptr error) noexcept;

// Runs work for the call as the one boundary of that work: an exception that
// leaves it rejects the call instead of ending the process. Work that goes on
// elsewhere (another thread, the network) runs under a boundary there too.
template <class Work>
void run_guarded(Call& call, Work&& work) noexcept {
  try {
    std::forward<Work>(work)(call);
  } catch (...) {
    reject_escaped(call, std::current_exception());
  }
}

}  // namespace wendrilo::app
