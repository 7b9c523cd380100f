/*
 * Looks up and decodes the embedded asset table. find binary-searches the path-sorted files, and
 * inline_hashes_of scans the per-page list linearly. read copies or Brotli-decodes one file out of
 * the shared blob and turns any size mismatch into a corruption error.
 */
#include "shell/assets.h"

#include <algorithm>

#include <brotli/decode.h>

namespace wendrilo::shell {

const AssetFile* AssetTable::find(std::string_view path) const {
  // The binary search depends on files being sorted by path bytes.
  auto it = std::ranges::lower_bound(files, path, {}, &AssetFile::path);
  return it != files.end() && it->path == path ? &*it : nullptr;
}

std::span<const std::string_view> AssetTable::inline_hashes_of(std::string_view page) const {
  for (const auto& entry : inline_script_hashes) {
    if (entry.page == page) return entry.hashes;
  }
  // A page without an entry gets an empty span.
  return {};
}

std::expected<std::vector<std::uint8_t>, std::string> AssetTable::read(const AssetFile& file) const {
  auto corrupt = [&] { return std::unexpected("embedded file " + std::string(file.path) + " is corrupt"); };
  const std::uint8_t* stored = blob + file.offset;
  if (!file.brotli) {
    if (file.stored_size != file.size) return corrupt();
    return std::vector<std::uint8_t>(stored, stored + file.size);
  }
  std::vector<std::uint8_t> out(file.size);
  std::size_t decoded = file.size;
  // The generator recorded each file's size: one buffer of that size fits it exactly.
  auto result = BrotliDecoderDecompress(file.stored_size, stored, &decoded, out.data());
  // A stream that decodes to fewer bytes than recorded is also corrupt.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) return corrupt();
  return out;
}

}  // namespace wendrilo::shell
