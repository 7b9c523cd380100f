#include "shell/invoke.h"

#include <utility>

#include "common/fatal.h"

namespace wendrilo::shell {

Responder::Responder(Settle settle) : settle_(std::move(settle)) {}

Responder::Responder(Responder&& other) noexcept : settle_(std::exchange(other.settle_, nullptr)) {}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (settle_) common::fatal("a call's answer channel was replaced before it was settled");
  settle_ = std::exchange(other.settle_, nullptr);
  return *this;
}

Responder::~Responder() {
  if (settle_) common::fatal("a call was dropped without an answer");
}

void Responder::resolve(common::ordered_json value) {
  if (!settle_) common::fatal("a call was settled twice");
  auto settle = std::exchange(settle_, nullptr);
  settle(true, std::move(value));
}

void Responder::reject(common::ordered_json value) {
  if (!settle_) common::fatal("a call was settled twice");
  auto settle = std::exchange(settle_, nullptr);
  settle(false, std::move(value));
}

}  // namespace wendrilo::shell
