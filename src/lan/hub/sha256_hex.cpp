/*
 * Hashes a text's bytes with SHA-256 and renders the digest as lower-case hexadecimal digits.
 */
#include "lan/hub/sha256_hex.h"

#include "common/hex.h"
#include "device/digest.h"

namespace wendrilo::lan::hub {

std::string sha256_hex(std::string_view text) {
  return common::hex_text(device::sha256({device::bytes_of(text)}), common::HexLetters::lower);
}

}  // namespace wendrilo::lan::hub
