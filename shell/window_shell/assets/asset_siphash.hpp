#pragma once
// SipHash-c-d over a byte string with a 128-bit key (k0, k1). The asset table's perfect hash uses SipHash-1-3 in its
// 128-bit form; the other variants are here so the one round function is checked against every published vector.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ws::siphash {

struct Hash128 {
  std::uint64_t h1 = 0;  // first half (the first eight output bytes, little-endian)
  std::uint64_t h2 = 0;  // second half
  bool operator==(const Hash128&) const = default;
};

std::uint64_t sip13_64(const void* data, std::size_t len, std::uint64_t k0, std::uint64_t k1);
std::uint64_t sip24_64(const void* data, std::size_t len, std::uint64_t k0, std::uint64_t k1);
Hash128 sip13_128(const void* data, std::size_t len, std::uint64_t k0, std::uint64_t k1);
Hash128 sip24_128(const void* data, std::size_t len, std::uint64_t k0, std::uint64_t k1);

inline Hash128 sip13_128(std::string_view text, std::uint64_t k0, std::uint64_t k1) {
  return sip13_128(text.data(), text.size(), k0, k1);
}

}  // namespace ws::siphash
