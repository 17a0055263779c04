// Makes the key pair that test builds trust for updates, in minisign's own file formats: the public key
// ("untrusted comment:" line, base64 of "Ed" + key id + key) and an unencrypted secret key (base64 of "Ed", no
// key derivation, "B2", then key id + secret key + their BLAKE2b-256 checksum). The local stand-in service signs
// the updates it serves with the secret key. Release builds never use this key: theirs is a build setting.
// Usage: update_test_key PUBLIC_KEY_FILE SECRET_KEY_FILE (an existing pair is kept).
#include <sodium.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string base64(const std::vector<unsigned char>& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

std::string hex_id(const unsigned char* id) {
  // minisign prints the key id as a little-endian 64-bit number.
  std::string out;
  char buf[3];
  for (int i = 7; i >= 0; --i) {
    std::snprintf(buf, sizeof buf, "%02X", id[i]);
    out += buf;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: update_test_key PUBLIC_KEY_FILE SECRET_KEY_FILE\n");
    return 2;
  }
  const std::filesystem::path pub_path = argv[1], sec_path = argv[2];
  if (std::filesystem::exists(pub_path) && std::filesystem::exists(sec_path)) return 0;
  if (sodium_init() < 0) return 1;

  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], id[8];
  crypto_sign_keypair(pk, sk);
  randombytes_buf(id, sizeof id);

  std::vector<unsigned char> pub = {'E', 'd'};
  pub.insert(pub.end(), id, id + 8);
  pub.insert(pub.end(), pk, pk + sizeof pk);

  std::vector<unsigned char> sec = {'E', 'd', 0, 0, 'B', '2'};
  sec.resize(sec.size() + 32 + 8 + 8, 0);  // salt and limits: unused without key derivation
  std::vector<unsigned char> checked = {'E', 'd'};
  checked.insert(checked.end(), id, id + 8);
  checked.insert(checked.end(), sk, sk + sizeof sk);
  unsigned char checksum[32];
  crypto_generichash(checksum, sizeof checksum, checked.data(), checked.size(), nullptr, 0);
  sec.insert(sec.end(), id, id + 8);
  sec.insert(sec.end(), sk, sk + sizeof sk);
  sec.insert(sec.end(), checksum, checksum + sizeof checksum);

  std::filesystem::create_directories(pub_path.parent_path());
  std::filesystem::create_directories(sec_path.parent_path());
  {
    std::ofstream out(sec_path, std::ios::binary | std::ios::trunc);
    out << "untrusted comment: minisign secret key of the update test builds\n" << base64(sec) << "\n";
    if (!out) return 1;
  }
  ::chmod(sec_path.c_str(), 0600);
  std::ofstream out(pub_path, std::ios::binary | std::ios::trunc);
  out << "untrusted comment: minisign public key " << hex_id(id) << "\n" << base64(pub) << "\n";
  return out ? 0 : 1;
}
