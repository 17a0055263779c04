#pragma once
// The updater's verification key as the configuration carries it: base64 of a minisign public-key file, i.e. an
// "untrusted comment:" line and a line holding base64 of "Ed" + 8-byte key id + 32-byte Ed25519 key.
// Header-only: the context generator checks the build setting with it, and the tests use it too.
#include "window_shell/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app_lib::context {

inline std::optional<std::string> base64_decode(std::string_view in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (in.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = in[i + k];
      if (c == '=' && i + 4 == in.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else {
        if (pad) return std::nullopt;
        v[k] = value(c);
        if (v[k] < 0) return std::nullopt;
      }
    }
    std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<char>(n >> 16));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xff));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xff));
  }
  return out;
}

struct UpdaterKey {
  std::string key_id;  // 8 bytes
  std::string key;     // 32 bytes
};

// The key, or the reason the text is not one.
inline ws::Result<UpdaterKey> parse_updater_pubkey(std::string_view text) {
  using ws::fail;
  auto file = base64_decode(text);
  if (!file) return fail("the key is not base64");
  auto nl = file->find('\n');
  if (nl == std::string::npos || file->rfind("untrusted comment:", 0) != 0)
    return fail("the key does not start with an untrusted comment line");
  std::string line = file->substr(nl + 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  auto raw = base64_decode(line);
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
    return fail("the key line is not an Ed25519 minisign public key");
  return UpdaterKey{raw->substr(2, 8), raw->substr(10, 32)};
}

}  // namespace app_lib::context
