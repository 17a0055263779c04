#pragma once
// minisign public keys and signatures (the files minisign writes), verified with libsodium: the key id must match,
// the signature covers the file itself ("Ed") or its BLAKE2b-512 hash ("ED"), and the global signature covers the
// signature followed by the trusted comment, so an altered comment fails as an altered file does.
#include "window_shell/result.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ws::updater::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signed message is BLAKE2b-512 of the file
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Standard base64 with padding, nothing else allowed.
std::optional<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::span<const std::uint8_t> bytes);

// The text of a public-key file: an "untrusted comment:" line, then base64 of "Ed" + key id + key.
Result<PublicKey> parse_public_key(std::string_view file_text);
// The form the application context carries: base64 of that whole file.
Result<PublicKey> decode_public_key(std::string_view base64_of_file);
// The text of a signature file: untrusted comment, signature line, "trusted comment: " line, global signature.
Result<Signature> parse_signature(std::string_view file_text);

// Checks one file against the key; the reason on failure.
std::optional<std::string> verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

}  // namespace ws::updater::minisign
