#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"

namespace wendrilo::app {

// Converts one argument's JSON value to the type a command takes. The error is
// the reader's own description of the mismatch.
template <class T>
struct Decode;

std::string describe_mismatch(const common::ordered_json& value, std::string_view expected);

template <>
struct Decode<std::string> {
  static std::expected<std::string, std::string> from(const common::ordered_json& v) {
    if (!v.is_string()) return std::unexpected(describe_mismatch(v, "a string"));
    return v.get<std::string>();
  }
};

// A string read in place, for a command whose arguments outlive its work.
template <>
struct Decode<std::string_view> {
  static std::expected<std::string_view, std::string> from(const common::ordered_json& v) {
    if (!v.is_string()) return std::unexpected(describe_mismatch(v, "a string"));
    return std::string_view(v.get_ref<const std::string&>());
  }
};

template <>
struct Decode<bool> {
  static std::expected<bool, std::string> from(const common::ordered_json& v) {
    if (!v.is_boolean()) return std::unexpected(describe_mismatch(v, "a boolean"));
    return v.get<bool>();
  }
};

template <>
struct Decode<std::uint16_t> {
  static std::expected<std::uint16_t, std::string> from(const common::ordered_json& v) {
    if (!v.is_number_integer()) return std::unexpected(describe_mismatch(v, "u16"));
    constexpr auto kMax = std::numeric_limits<std::uint16_t>::max();
    // Values built in code are signed even when positive, so both ends are checked.
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > kMax
                               : v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > kMax) {
      return std::unexpected("invalid value: integer `" + v.dump() + "`, expected u16");
    }
    return v.get<std::uint16_t>();
  }
};

// Byte arrays travel as arrays of numbers from 0 to 255.
template <>
struct Decode<std::vector<std::uint8_t>> {
  static std::expected<std::vector<std::uint8_t>, std::string> from(const common::ordered_json& v) {
    auto bytes = common::bytes_from_json(v);
    if (bytes) return std::move(*bytes);
    if (!bytes.error().item) return std::unexpected(describe_mismatch(v, "a sequence"));
    const auto& item = v[*bytes.error().item];
    if (item.is_number_integer()) return std::unexpected("invalid value: integer `" + item.dump() + "`, expected u8");
    return std::unexpected(describe_mismatch(item, "u8"));
  }
};

// Pairs of texts travel as two-element arrays, [name, value].
template <>
struct Decode<std::vector<std::pair<std::string, std::string>>> {
  static std::expected<std::vector<std::pair<std::string, std::string>>, std::string> from(
      const common::ordered_json& v) {
    if (!v.is_array()) return std::unexpected(describe_mismatch(v, "a sequence"));
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(v.size());
    for (const auto& item : v) {
      if (!item.is_array()) return std::unexpected(describe_mismatch(item, "a tuple of size 2"));
      if (item.size() != 2) {
        return std::unexpected("invalid length " + std::to_string(item.size()) + ", expected a tuple of size 2");
      }
      for (const auto& text : item) {
        if (!text.is_string()) return std::unexpected(describe_mismatch(text, "a string"));
      }
      pairs.emplace_back(item[0].get<std::string>(), item[1].get<std::string>());
    }
    return pairs;
  }
};

// Any JSON value, taken as it is (the command interprets it).
template <>
struct Decode<common::ordered_json> {
  static std::expected<common::ordered_json, std::string> from(const common::ordered_json& v) { return v; }
};

}  // namespace wendrilo::app
