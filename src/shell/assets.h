#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendrilo::shell {

// One embedded file inside the table's blob: a complete Brotli stream, or its bytes as they are.
struct AssetFile {
  // The URL path, beginning with "/".
  std::string_view path;
  std::size_t offset;
  std::size_t stored_size;
  std::size_t size;
  bool brotli;
};

// The hashes of one HTML page's inline scripts, in document order.
struct InlineScriptHashes {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

// The front end as the build embedded it. Files are sorted by path bytes.
// Hashes are CSP source expressions ("'sha256-...'").
struct AssetTable {
  const std::uint8_t* blob = nullptr;
  std::span<const AssetFile> files;
  std::span<const std::string_view> script_hashes;
  std::span<const InlineScriptHashes> inline_script_hashes;

  // Exact byte match on the path.
  const AssetFile* find(std::string_view path) const;
  std::span<const std::string_view> inline_hashes_of(std::string_view page) const;
  // Decoded afresh on every call; the table keeps only the stored bytes.
  std::expected<std::vector<std::uint8_t>, std::string> read(const AssetFile& file) const;
};

}  // namespace wendrilo::shell
