/*
 * Implements Call's argument lookup, the rejections that answer with the shell's text, and
 * settling through the responder, either with an Answer or with JSON text written directly.
 * reject_escaped turns an exception that left a command's work into a plain-text failure, unless
 * the call has already settled. The destructor empties the arguments before the JSON library frees
 * them.
 */
#include "app/call.h"

#include <fmt/format.h>

#include <charconv>
#include <new>

namespace wendrilo::app {

[[gnu::hot]] Call::Call(shell::AppHandle app, std::string_view command, shell::Body&& args, shell::Responder&& responder)
    : app_(std::move(app)), command_(command), args_(std::move(args)), responder_(std::move(responder)) {}

namespace {

// The JSON library frees an array or an object through a stack it allocates
// for the purpose, even when the value holds no container. Emptied from the
// members down, arguments of scalars and flat arrays (a statement's sql and
// params) are freed without one; anything deeper is still the library's to free.
void release_members(common::ordered_json& args) {
  // Only an object is emptied here; any other argument value is left to the library's own freeing.
  if (!args.is_object()) return;
  for (auto& [key, value] : args.items()) {
    if (value.is_array()) value.get_ref<common::ordered_json::array_t&>().clear();
  }
  args.get_ref<common::ordered_json::object_t&>().clear();
}

}  // namespace

[[gnu::hot]] Call::~Call() {
  // Only JSON arguments are released; a bytes payload or statement arguments held in args_ are
  // left to their own destructors.
  if (auto* args = std::get_if<common::ordered_json>(&args_)) release_members(*args);
}

std::optional<const common::ordered_json*> Call::lookup(std::string_view key) {
  const auto* args = shell::json_args(args_);
  // A bytes payload cannot be read by key, so the call is rejected and the outer optional is
  // empty; callers must then stop.
  if (!args) {
    reject_args(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                 command_, key));
    return std::nullopt;
  }
  // Arguments that are not an object hold no keys, so every key reads as absent, and required()
  // then rejects it as missing.
  if (!args->is_object()) return nullptr;
  auto it = args->find(key);
  return it == args->end() ? nullptr : &*it;
}

void Call::reject_args(std::string_view key, std::string_view detail) {
  responder_.reject(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, detail));
}

void Call::reject_missing(std::string_view key) {
  reject_args(key, fmt::format("command {} missing required key {}", command_, key));
}

void Call::reject_state(std::string_view field) {
  responder_.reject(fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command",
      field, command_));
}

void Call::reject_failure(std::string_view what) {
  responder_.reject(fmt::format("command {} failed: {}", command_, what));
}

void Call::settle(Answer answer) {
  if (answer) {
    responder_.resolve(std::move(*answer));
  } else {
    responder_.reject(std::move(answer.error()));
  }
}

[[gnu::hot]] void Call::settle_written(std::expected<std::string, CommandError> result) {
  if (result) {
    responder_.resolve_written(*result);
  } else {
    responder_.reject(command_error_json(result.error()));
  }
}

[[gnu::hot]] void Call::settle_count(const std::expected<std::uint64_t, CommandError>& result) {
  if (!result) return responder_.reject(command_error_json(result.error()));
  // Twenty chars fit the largest uint64_t, 18446744073709551615. The ptr from to_chars marks the
  // end of the written digits, so 42 gives a two-char view.
  char digits[20];
  responder_.resolve_written(std::string_view(digits, std::to_chars(digits, digits + sizeof digits, *result).ptr));
}

void reject_escaped(Call& call, std::exception_ptr error) noexcept {
  // A call its command already settled keeps that answer, and no second rejection is sent.
  if (call.settled()) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    call.reject_failure("out of memory");
  } catch (const std::exception& escaped) {
    call.reject_failure(escaped.what());
  } catch (...) {
    call.reject_failure("an unknown exception");
  }
}

}  // namespace wendrilo::app
