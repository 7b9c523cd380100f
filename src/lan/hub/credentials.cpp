/*
 * Works out who sent a hub request from its headers: the bearer token, a device id from the
 * token's "dev" claim or from the x-device-id header, the pairing credential and the content type.
 * Header names match in any ASCII letter case, and a value holding a byte outside tab and
 * printable ASCII counts as absent. Claims come from base64url-decoding and parsing the part
 * between a token's first two dots. request_credentials combines these pieces and prefers the
 * token's device over the header's.
 */
#include "lan/hub/credentials.h"

#include <algorithm>

#include "lan/hub/base64.h"
#include "lan/hub/device_id.h"
#include "lan/hub/text.h"

namespace wendrilo::lan::hub {

namespace {

// Folds only ASCII capitals, so UTF-8 and other bytes compare exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Strings of different length never match, because ranges::equal compares the lengths too.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, lower, lower);
}

// An empty value passes, because all_of over no bytes is true.
bool visible(std::string_view value) {
  return std::ranges::all_of(value, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
  });
}

// The scheme is what comes before the first space after trimming. For example, "bearer   abc "
// gives "abc". A bare "Bearer" has no space after trimming and gives no token.
std::optional<std::string> bearer_token(std::optional<std::string_view> authorization) {
  if (!authorization) return std::nullopt;
  const std::string_view value = trim_space(*authorization);
  const auto space = value.find(' ');
  if (space == std::string_view::npos || !same_ignoring_case(value.substr(0, space), "Bearer")) return std::nullopt;
  const std::string_view token = trim_space(value.substr(space + 1));
  if (token.empty()) return std::nullopt;
  return std::string(token);
}

}  // namespace

// Only the first header with the name counts. If its value holds a bad byte, the result is absent
// even when a later duplicate would pass.
std::optional<std::string_view> header_value(const Headers& headers, std::string_view name) {
  const auto found =
      std::ranges::find_if(headers, [&](const auto& header) { return same_ignoring_case(header.first, name); });
  if (found == headers.end() || !visible(found->second)) return std::nullopt;
  return found->second;
}

// For "a.b.c" the dots sit at 1 and 3, so substr(2, 1) decodes "b". At least two dots are
// required, and everything after the second dot is ignored.
std::optional<common::json> token_claims(std::string_view token) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = token.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  auto bytes = decode_base64url(token.substr(first + 1, second - first - 1));
  if (!bytes) return std::nullopt;
  auto parsed = common::parse_json(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

std::optional<std::string> claimed_device(const common::json& claims) {
  // Claims that parse to an array, string or number carry no device.
  if (!claims.is_object()) return std::nullopt;
  const auto dev = claims.find("dev");
  if (dev == claims.end() || !dev->is_string()) return std::nullopt;
  const auto& text = dev->get_ref<const std::string&>();
  return is_device_id(text) ? std::optional<std::string>(text) : std::nullopt;
}

std::optional<std::string> device_id_of(const std::optional<std::string>& token,
                                        std::optional<std::string_view> header) {
  if (token) {
    if (auto claims = token_claims(*token)) {
      if (auto device = claimed_device(*claims)) return device;
    }
  }
  // The header is trimmed before the check, so surrounding spaces do not disqualify a valid id.
  if (header && is_device_id(trim_space(*header))) return std::string(trim_space(*header));
  return std::nullopt;
}

RequestCredentials request_credentials(const Headers& headers) {
  RequestCredentials credentials;
  credentials.token = bearer_token(header_value(headers, "authorization"));
  const auto device_header = header_value(headers, "x-device-id");
  // Each source is resolved on its own so that callers can see both, even when they disagree.
  credentials.token_device = device_id_of(credentials.token, std::nullopt);
  credentials.header_device = device_id_of(std::nullopt, device_header);
  credentials.device = credentials.token_device ? credentials.token_device : credentials.header_device;
  // header_value ignores case, so this mixed-case name matches however the client spelled it.
  if (auto pairing = header_value(headers, "X-Wendrilo-Pairing"); pairing && !trim_space(*pairing).empty()) {
    credentials.credential = std::string(trim_space(*pairing));
  }
  if (auto type = header_value(headers, "content-type")) credentials.content_type = std::string(*type);
  return credentials;
}

}  // namespace wendrilo::lan::hub
