#include "common/json.h"

namespace wendrilo::common {

std::expected<std::vector<std::uint8_t>, NotByteArray> bytes_from_json(const ordered_json& value) {
  if (!value.is_array()) return std::unexpected(NotByteArray{});
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& item : value) {
    const bool byte = item.is_number_unsigned() ? item.get<std::uint64_t>() <= 255
                      : item.is_number_integer() ? item.get<std::int64_t>() >= 0 && item.get<std::int64_t>() <= 255
                                                 : false;
    if (!byte) return std::unexpected(NotByteArray{bytes.size()});
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return bytes;
}

std::string dump_json(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string dump_json(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace wendrilo::common
