/*
 * Reads minisign key and signature files and checks update bytes against them with libsodium. The
 * parsers split a file into lines, base64-decode the binary ones and cut them into fixed fields,
 * whose sizes are checked before any copying. verify takes the parsed key and signature and needs
 * two checks to pass: one over the data, one over the signature together with its trusted comment.
 * Functions that call libsodium initialise it first, so callers need no set-up of their own.
 */
#include "updater_minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace ws::updater::minisign {
namespace {

// The file's lines without their line ends; a final empty line is dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them. "a\r\nb\n" gives "a" and "b".
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

// sodium_init returns 1 when it has already run, so repeated calls also count as success.
bool init_sodium() { return sodium_init() >= 0; }

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
  if (!init_sodium()) return std::nullopt;
  // Room for the largest result: 56 characters get 45 bytes and decode to at most 42. The string
  // is cut to the true length afterwards.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // No characters are ignored, so decoding stops at a space or line end. Comparing `end` with the
  // end of the text then refuses input that was only partly read.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  init_sodium();
  // The computed length includes a terminating NUL: 3 bytes need 4 characters plus 1.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

Result<PublicKey> parse_public_key(std::string_view file_text) {
  auto lines = lines_of(file_text);
  if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:"))
    return fail("the public key does not start with an untrusted comment line");
  auto raw = base64_decode(lines[1]);
  // The 42 bytes are a 2-byte algorithm mark, an 8-byte key id and the 32-byte key, which gives
  // the offsets 2 and 10 below.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
    return fail("the public key line is not an Ed25519 minisign key");
  PublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

// There are two layers of base64: the outer one wraps the whole key file, the inner one is the
// file's second line.
Result<PublicKey> decode_public_key(std::string_view base64_of_file) {
  auto file = base64_decode(base64_of_file);
  if (!file) return fail("the public key is not base64");
  return parse_public_key(*file);
}

Result<Signature> parse_signature(std::string_view file_text) {
  auto lines = lines_of(file_text);
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:"))
    return fail("the signature does not start with an untrusted comment line");
  auto raw = base64_decode(lines[1]);
  // Here 2 + 8 + 64 bytes make 74. The mark "ED" means the signature covers a hash of the file,
  // "Ed" the file itself.
  if (!raw || raw->size() != 74 || (raw->compare(0, 2, "Ed") != 0 && raw->compare(0, 2, "ED") != 0))
    return fail("the signature line is not an Ed25519 minisign signature");
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (!lines[2].starts_with(kTrusted)) return fail("the signature has no trusted comment");
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return fail("the signature has no global signature");
  Signature sig;
  sig.prehashed = (*raw)[1] == 'D';
  std::copy_n(raw->begin() + 2, 8, sig.key_id.begin());
  std::copy_n(raw->begin() + 10, 64, sig.signature.begin());
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy_n(global->begin(), 64, sig.global_signature.begin());
  return sig;
}

// An error text means refusal; nullopt means both signatures match.
std::optional<std::string> verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data) {
  if (!init_sodium()) return std::string("the signature library could not start");
  // Matching ids prove nothing by themselves; this gives a clearer message than the failed
  // signature check would.
  if (signature.key_id != key.key_id) return std::string("the update was signed with another key");
  int rc;
  if (signature.prehashed) {
    // The signer hashed with BLAKE2b at its full 64 bytes, so the hash length must be the same
    // here.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
    rc = crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    rc = crypto_sign_verify_detached(signature.signature.data(), data.data(), data.size(), key.key.data());
  }
  if (rc != 0) return std::string("the update's signature does not match its file");
  // The global signature covers the 64 signature bytes followed directly by the comment text, so
  // this order must be kept.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) != 0)
    return std::string("the signature's trusted comment was altered");
  return std::nullopt;
}

}  // namespace ws::updater::minisign
