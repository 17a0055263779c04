/*
 * Keyed hashing in two stages: absorb() mixes the key and the whole message into a four-word
 * state, then sip64() or sip128() alters one word and runs the finishing rounds that produce the
 * result. Round counts are template parameters, so the exported functions differ only in the
 * numbers they pick. No state survives a call.
 */
#include "asset_siphash.hpp"

namespace ws::siphash {
namespace {

// b must stay within 1 to 63: with 0 the right shift would be by 64, which is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
};

// Assembling byte by byte works at any alignment and gives the same value on every host: bytes 01
// 02 followed by zeros load as 0x0201.
std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Compression of every full word and of the final word (length in the top byte), shared by all variants.
template <int C>
State absorb(const void* data, std::size_t len, std::uint64_t k0, std::uint64_t k1, bool wide) {
  State s{0x736f6d6570736575ULL ^ k0, 0x646f72616e646f6dULL ^ k1, 0x6c7967656e657261ULL ^ k0,
          0x7465646279746573ULL ^ k1};
  if (wide) s.v1 ^= 0xee;
  const auto* in = static_cast<const unsigned char*>(data);
  const std::size_t full = len - len % 8;
  for (std::size_t i = 0; i < full; i += 8) {
    const std::uint64_t m = load_le64(in + i);
    s.v3 ^= m;
    for (int r = 0; r < C; ++r) s.round();
    s.v0 ^= m;
  }
  // At most seven bytes are left over, so they never reach the length byte. For 10 bytes, full is
  // 8, bytes 8 and 9 fill bits 0 to 15 and the top byte is 0x0A. Empty input still absorbs one
  // zero word.
  std::uint64_t b = static_cast<std::uint64_t>(len) << 56;
  for (std::size_t i = 0; i < len % 8; ++i) b |= static_cast<std::uint64_t>(in[full + i]) << (8 * i);
  s.v3 ^= b;
  for (int r = 0; r < C; ++r) s.round();
  s.v0 ^= b;
  return s;
}

template <int C, int D>
std::uint64_t sip64(const void* data, std::size_t len, std::uint64_t k0, std::uint64_t k1) {
  State s = absorb<C>(data, len, k0, k1, false);
  s.v2 ^= 0xff;
  for (int r = 0; r < D; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

template <int C, int D>
Hash128 sip128(const void* data, std::size_t len, std::uint64_t k0, std::uint64_t k1) {
  State s = absorb<C>(data, len, k0, k1, true);
  s.v2 ^= 0xee;
  for (int r = 0; r < D; ++r) s.round();
  Hash128 out;
  out.h1 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  // The second half continues from the state that gave h1, so h1 must be taken first.
  s.v1 ^= 0xdd;
  for (int r = 0; r < D; ++r) s.round();
  out.h2 = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  return out;
}

}  // namespace

std::uint64_t sip13_64(const void* d, std::size_t n, std::uint64_t k0, std::uint64_t k1) { return sip64<1, 3>(d, n, k0, k1); }
std::uint64_t sip24_64(const void* d, std::size_t n, std::uint64_t k0, std::uint64_t k1) { return sip64<2, 4>(d, n, k0, k1); }
Hash128 sip13_128(const void* d, std::size_t n, std::uint64_t k0, std::uint64_t k1) { return sip128<1, 3>(d, n, k0, k1); }
Hash128 sip24_128(const void* d, std::size_t n, std::uint64_t k0, std::uint64_t k1) { return sip128<2, 4>(d, n, k0, k1); }

}  // namespace ws::siphash
