// minisign verification against files made by the minisign tool with a test key (fixtures/), pure and prehashed,
// and the refusals: one changed byte of the file, of the signature, of the trusted comment, another key.
#include "updater_minisign.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace ms = ws::updater::minisign;

// UPDATER_FIXTURES is a directory path supplied by the build. A file that cannot be opened is
// recorded as a failure, but the test goes on with an empty string. Binary mode keeps the bytes
// exact, which signatures depend on.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(UPDATER_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

ms::PublicKey test_key() {
  auto key = ms::parse_public_key(fixture("test-key.pub"));
  EXPECT_TRUE(key) << key.error();
  return *key;
}

ms::Signature signature(const std::string& name) {
  auto sig = ms::parse_signature(fixture(name));
  EXPECT_TRUE(sig) << sig.error();
  return *sig;
}

// Both signatures cover the same payload with the same key and differ in form, which the parser
// reports in prehashed. verify() returns nullopt on success and a reason otherwise, so success is
// an empty optional.
TEST(Minisign, KnownAnswersVerifyPrehashedAndPure) {
  const auto key = test_key();
  const auto data = bytes(fixture("payload.bin"));
  for (auto [name, prehashed, comment] :
       {std::tuple{"payload.bin.minisig", true, "timestamp:1798000000\tfile:payload.bin\tprehashed"},
        std::tuple{"payload.bin.legacy.minisig", false, "timestamp:1798000000\tfile:payload.bin\tlegacy"}}) {
    SCOPED_TRACE(name);
    const auto sig = signature(name);
    EXPECT_EQ(sig.prehashed, prehashed);
    EXPECT_EQ(sig.trusted_comment, comment);
    EXPECT_EQ(sig.key_id, key.key_id);
    EXPECT_EQ(ms::verify(key, sig, data), std::nullopt);
  }
  // The context's form of the key: base64 of the whole file.
  const auto pub = fixture("test-key.pub");
  // The configuration carries the key as one base64 string of the entire .pub text, comment line
  // included, so decoding has to undo that outer layer before parsing the file inside.
  auto decoded = ms::decode_public_key(ms::base64_encode(bytes(pub)));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->key, key.key);
}

// Alterations are made after parsing, on the structures themselves, so it is verify() that has to
// notice them and not the parser.
TEST(Minisign, EveryAlterationIsRefused) {
  const auto key = test_key();
  const auto data = bytes(fixture("payload.bin"));
  struct Case {
    const char* what;
    const char* file;
    // Receives private copies of the data and the parsed signature, so one case cannot affect the
    // next.
    std::function<void(std::vector<std::uint8_t>&, ms::Signature&)> alter;
    const char* reason;
  };
  // The expected reasons tell three checks apart: the key id, the signature over the file, and the
  // global signature that covers the trusted comment. Flipping a byte of either the trusted
  // comment or the global signature gives the same reason. The fixed offsets need a payload of at
  // least 518 bytes.
  const Case cases[] = {
      {"one byte of the file (prehashed)", "payload.bin.minisig", [](auto& d, auto&) { d[517] ^= 0x01; },
       "the update's signature does not match its file"},
      {"one byte of the file (pure)", "payload.bin.legacy.minisig", [](auto& d, auto&) { d[0] ^= 0x20; },
       "the update's signature does not match its file"},
      {"a byte appended to the file", "payload.bin.minisig", [](auto& d, auto&) { d.push_back('\n'); },
       "the update's signature does not match its file"},
      {"one byte of the signature", "payload.bin.minisig", [](auto&, auto& s) { s.signature[10] ^= 0x80; },
       "the update's signature does not match its file"},
      {"one byte of the trusted comment", "payload.bin.minisig",
       [](auto&, auto& s) { s.trusted_comment[0] = 'T'; }, "the signature's trusted comment was altered"},
      {"one byte of the global signature", "payload.bin.legacy.minisig",
       [](auto&, auto& s) { s.global_signature[63] ^= 0x01; }, "the signature's trusted comment was altered"},
      {"the pure form claimed for a prehashed signature", "payload.bin.minisig",
       [](auto&, auto& s) { s.prehashed = false; }, "the update's signature does not match its file"},
      {"signed with another key", "payload.bin.other-key.minisig", [](auto&, auto&) {},
       "the update was signed with another key"},
      {"another key id on the right signature", "payload.bin.minisig", [](auto&, auto& s) { s.key_id[0] ^= 0xff; },
       "the update was signed with another key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = data;
    auto sig = signature(c.file);
    c.alter(d, sig);
    // Compares the exact reason: a case refused by the wrong check fails too.
    EXPECT_EQ(ms::verify(key, sig, d), std::optional<std::string>(c.reason));
  }
  // The other key verifies its own signature: the refusal above is about the key, not the file.
  auto other = ms::parse_public_key(fixture("other-key.pub"));
  ASSERT_TRUE(other);
  EXPECT_EQ(ms::verify(*other, signature("payload.bin.other-key.minisig"), data), std::nullopt);
}

TEST(Minisign, AlteredSignatureFileTextIsRefused) {
  const auto key = test_key();
  const auto data = bytes(fixture("payload.bin"));
  const std::string file = fixture("payload.bin.minisig");
  // One character of the trusted comment line changed in the file itself.
  std::string comment_changed = file;
  // Swaps one letter for another of the same length, so the text still parses and the change only
  // shows up in verify().
  comment_changed.replace(comment_changed.find("prehashed"), 1, "P");
  auto sig = ms::parse_signature(comment_changed);
  ASSERT_TRUE(sig);
  EXPECT_EQ(ms::verify(key, *sig, data), std::optional<std::string>("the signature's trusted comment was altered"));

  // The third entry has all four lines but no valid base64 in the second; the last is the real
  // file without its first line.
  for (auto bad : {std::string(""), file.substr(0, file.find("trusted comment: ")),
                   std::string("untrusted comment: x\nnot base64!\ntrusted comment: a\nAAAA\n"),
                   file.substr(file.find('\n') + 1)}) {
    EXPECT_FALSE(ms::parse_signature(bad)) << bad;
  }
  // The third entry is a key line with no comment line above it. The fourth has the comment line,
  // but its key text starts with RUSO where the third has RWSO, so a well-formed layout alone is
  // not enough.
  for (auto bad : {std::string(""), std::string("untrusted comment: x\n"), std::string("RWSO/9YOd9md42LDifH73yFn59l17OHr2oE7lIEpx1CcVuMDlYlBz4Vu\n"),
                   std::string("untrusted comment: x\nRUSO/9YOd9md42LDifH73yFn59l17OHr2oE7lIEpx1CcVuMDlYlBz4Vu\n")}) {
    EXPECT_FALSE(ms::parse_public_key(bad)) << bad;
  }
}

}  // namespace
