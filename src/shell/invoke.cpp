/*
 * Implements a call's one-shot answer channel. settle_ is non-null exactly while an answer is
 * owed, and each settling path clears it before calling out. Moving over an owed channel, or
 * destroying one, is fatal. json_args turns statement arguments into JSON in place.
 */
#include "shell/invoke.h"

#include <utility>

#include "common/fatal.h"

namespace wendrilo::shell {

[[gnu::hot]] Responder::Responder(Settle settle, SettleWritten written) : settle_(std::move(settle)), written_(std::move(written)) {}

// Exchange nulls the source's settle_, so its destructor does not report a dropped call.
[[gnu::hot]] Responder::Responder(Responder&& other) noexcept
    : settle_(std::exchange(other.settle_, nullptr)), written_(std::exchange(other.written_, nullptr)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (settle_) common::fatal("a call's answer channel was replaced before it was settled");
  settle_ = std::exchange(other.settle_, nullptr);
  written_ = std::exchange(other.written_, nullptr);
  return *this;
}

[[gnu::hot]] Responder::~Responder() {
  if (settle_) common::fatal("a call was dropped without an answer");
}

void Responder::resolve(common::ordered_json value) {
  if (!settle_) common::fatal("a call was settled twice");
  // Cleared before calling out, so a resolve or reject made from inside settle fails as settled
  // twice.
  auto settle = std::exchange(settle_, nullptr);
  settle(true, std::move(value));
}

void Responder::reject(common::ordered_json value) {
  if (!settle_) common::fatal("a call was settled twice");
  auto settle = std::exchange(settle_, nullptr);
  settle(false, std::move(value));
}

[[gnu::hot]] void Responder::resolve_written(std::string_view json) {
  if (!settle_) common::fatal("a call was settled twice");
  // Without a written channel, the text is parsed back and settled through resolve, so "[1,2]"
  // reaches settle as an array.
  if (!written_) {
    auto value = common::parse_json<common::ordered_json>(json);
    if (!value) common::fatal("a command wrote an answer that is not JSON: " + value.error());
    return resolve(std::move(*value));
  }
  // Settled before the channel runs: a channel that throws leaves no second answer owed.
  settle_ = nullptr;
  written_(json);
}

common::ordered_json* json_args(Body& body) {
  // Overwrites the StatementArgs alternative with its JSON form, so later calls find a value; a
  // bytes body gives null.
  if (auto* statement = std::get_if<StatementArgs>(&body)) body = statement_args_json(*statement);
  return std::get_if<common::ordered_json>(&body);
}

}  // namespace wendrilo::shell
