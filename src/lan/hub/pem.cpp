#include "lan/hub/pem.h"

#include "lan/hub/base64.h"

namespace wendrilo::lan::hub {

std::string pem_block(std::string_view label, std::span<const std::uint8_t> der) {
  constexpr std::size_t kLine = 64;
  const std::string body = encode_base64(der);
  std::string out = "-----BEGIN " + std::string(label) + "-----\r\n";
  for (std::size_t at = 0; at < body.size(); at += kLine) {
    out.append(body, at, kLine);
    out += "\r\n";
  }
  out += "-----END " + std::string(label) + "-----\r\n";
  return out;
}

}  // namespace wendrilo::lan::hub
