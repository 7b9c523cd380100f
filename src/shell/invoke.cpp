#include "shell/invoke.h"

#include <algorithm>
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

std::optional<std::vector<std::uint8_t>> bytes_from_json(const common::ordered_json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_number_integer()) return std::nullopt;
    const std::int64_t byte = item.is_number_unsigned() ? std::min<std::uint64_t>(item.get<std::uint64_t>(), 256)
                                                        : item.get<std::int64_t>();
    if (byte < 0 || byte > 255) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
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
