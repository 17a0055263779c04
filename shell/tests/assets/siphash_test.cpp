/*
 * Compares SipHash-1-3 and SipHash-2-4 results with fixed outputs. The vector tests hash the
 * messages built by message() under one key and turn each result into hex text in little-endian
 * byte order to match the stored strings. The last test compares numbers directly and checks the
 * text overload.
 */
#include "asset_siphash.hpp"
#include "siphash_vectors.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace ws::siphash;

// The two halves are the key bytes 00 to 0f read as little-endian 64-bit numbers.
constexpr std::uint64_t kK0 = 0x0706050403020100ULL;
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

// Writes the lowest byte first, so kK0 would give "0001020304050607".
std::string hex_le(std::uint64_t v) {
  std::string out;
  char buf[3];
  for (int i = 0; i < 8; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>((v >> (8 * i)) & 0xff));
    out += buf;
  }
  return out;
}

std::string hex_le(Hash128 h) { return hex_le(h.h1) + hex_le(h.h2); }

// Message 00 01 .. (len-1), as in the reference vectors.
std::string message(std::size_t len) {
  std::string m(len, '\0');
  for (std::size_t i = 0; i < len; ++i) m[i] = static_cast<char>(i);
  return m;
}

TEST(SipHash, ReferenceVectors64) {
  for (std::size_t len = 0; len < 64; ++len) {
    const auto m = message(len);
    EXPECT_EQ(hex_le(sip13_64(m.data(), m.size(), kK0, kK1)), kSip13_64[len]) << "SipHash-1-3, length " << len;
    EXPECT_EQ(hex_le(sip24_64(m.data(), m.size(), kK0, kK1)), kSip24_64[len]) << "SipHash-2-4, length " << len;
  }
}

TEST(SipHash, ReferenceVectors128) {
  for (std::size_t len = 0; len < 64; ++len) {
    const auto m = message(len);
    EXPECT_EQ(hex_le(sip24_128(m.data(), m.size(), kK0, kK1)), kSip24_128[len]) << "length " << len;
  }
  // SipHash-1-3 with 128-bit output, empty message.
  EXPECT_EQ(hex_le(sip13_128("", 0, kK0, kK1)), "e77ebcb22788a5befd62db6add303001");
}

TEST(SipHash, ZeroKeyAndTextOverload) {
  // Published SipHash-1-3 outputs for the all-zero key, as 64-bit numbers.
  EXPECT_EQ(sip13_64("", 0, 0, 0), 0xd1fba762150c532cULL);
  EXPECT_EQ(sip13_64("siphash", 7, 0, 0), 0x8264ceeccb16bcbeULL);
  const std::string key = "/_expo/static/js/web/index.js";
  // The text overload must agree with the pointer and length form.
  EXPECT_EQ(sip13_128(key, 0, 0xb33780d1db3dcb27ULL), sip13_128(key.data(), key.size(), 0, 0xb33780d1db3dcb27ULL));
  EXPECT_NE(sip13_128(key, 0, 1), sip13_128(key, 0, 2));
}

}  // namespace
