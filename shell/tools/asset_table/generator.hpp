#pragma once
// Build-time generator of the embedded asset table: reads a static web build, brotli-compresses every file,
// records one script hash per JavaScript file and lays the files out in a CHD perfect-hash map.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace asset_table {

struct SourceFile {
  std::string key;  // "/" + path relative to the build root, '/' separators, case as on disk
  std::vector<std::uint8_t> bytes;
};

// Every regular file under `root`, sorted by key. Throws std::runtime_error when a file cannot be read.
std::vector<SourceFile> collect_files(const std::filesystem::path& root);

struct ChdLayout {
  std::uint64_t hash_key = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> displacements;  // (d1, d2) per bucket
  std::vector<std::uint32_t> slots;                                    // slot -> index into the keys
};

// Finds a hash key and displacements that place every key in its own slot, five keys per bucket on average. Keys
// must be distinct. Deterministic: the same keys give the same layout.
ChdLayout build_chd(const std::vector<std::string_view>& keys);

// "'sha256-<base64>'" of the bytes.
std::string script_hash(const std::vector<std::uint8_t>& bytes);

struct Options {
  int quality = 11;  // brotli quality, 0..11
  unsigned threads = 0;  // 0: one per core
};

// The table blob (layout in asset_table_format.hpp) for these files.
std::vector<std::uint8_t> build_table(const std::vector<SourceFile>& files, const Options& options);

}  // namespace asset_table
