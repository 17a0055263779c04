#pragma once
// Layout of the asset table blob, shared by the build-time generator and the reader. All integers little-endian;
// every offset counts from the start of the blob.
//
//   header (64 bytes)
//     0  magic "CVASSETS"          8  u32 version         12 u32 blob size
//    16  u64 hash key (SipHash k1; k0 is 0)
//    24  asset map:   u32 displacement count, u32 entry count, u32 displacements offset, u32 entries offset
//    40  page hashes: the same four fields (a second map from HTML key to its script hashes)
//    56  u32 script hash count, u32 script hashes offset
//   displacements: pairs of u32 (d1, d2)
//   entries:       records of five u32: key offset, key length, value offset, value length, decompressed length
//   script hashes: records of two u32: text offset, text length
//   pool:          keys, values and texts
//
// Asset values are complete brotli streams; page-hash values are the page's sources joined by single spaces and
// stored as they are (their decompressed length is 0).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace ws::asset_format {

inline constexpr std::array<char, 8> kMagic{'C', 'V', 'A', 'S', 'S', 'E', 'T', 'S'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 64;
inline constexpr std::size_t kDisplacementSize = 8;
inline constexpr std::size_t kEntrySize = 20;
inline constexpr std::size_t kScriptSize = 8;

inline constexpr std::size_t kOffVersion = 8, kOffBlobSize = 12, kOffHashKey = 16, kOffAssetMap = 24,
                             kOffPageMap = 40, kOffScripts = 56;

inline std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
inline std::uint64_t read_u64(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint64_t(read_u32(b, at)) | std::uint64_t(read_u32(b, at + 4)) << 32;
}

// CHD slot of a key's 128-bit hash halves: g picks the displacement pair, f1 and f2 place the key.
struct ChdHashes {
  std::uint32_t g, f1, f2;
};
inline ChdHashes chd_hashes(std::uint64_t h1, std::uint64_t h2) {
  return {static_cast<std::uint32_t>(h1 >> 32), static_cast<std::uint32_t>(h1), static_cast<std::uint32_t>(h2)};
}
inline std::uint32_t chd_slot(const ChdHashes& h, std::uint32_t d1, std::uint32_t d2, std::uint32_t entries) {
  return (d2 + h.f1 * d1 + h.f2) % entries;
}

}  // namespace ws::asset_format
