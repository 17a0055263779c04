// The generated application context and the updater key form.
#include "context/context.hpp"
#include "context/pubkey.hpp"
#include "window_shell/ipc.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

// Pins values that other parts rely on by exact text. A change to the scheme or the identifier
// would move the page's storage or the configuration folder, so it should fail here first.
TEST(Context, IdentityAndWindow) {
  auto ctx = app_lib::context::build_app_context(nullptr);
  EXPECT_EQ(ctx.product_name, "Corvessa");
  EXPECT_EQ(ctx.version, "1.243.1");
  EXPECT_EQ(ctx.identifier, "chat.corvessa");
  // The page's origin and everything the page sees of the shell by name: storage is keyed by the origin.
  EXPECT_EQ(ctx.names.local_origin(), "corvessa://app");
  EXPECT_EQ(ctx.names.ipc_origin(), "corvessa://ipc");
  EXPECT_EQ(ctx.names.scheme, "corvessa");
  EXPECT_EQ(ctx.names.bridge_object, "__CORVESSA__");
  EXPECT_EQ(ctx.names.channel_protocol, "corvessa-channel");
  EXPECT_EQ(ctx.names.token_protocol_prefix, "corvessa-token.");
  EXPECT_EQ(ctx.names.console_env, "CORVESSA_SHELL_CONSOLE");
  // The three numbers must agree with the version text above, 1.243.1.
  EXPECT_EQ(ctx.package.major, 1u);
  EXPECT_EQ(ctx.package.minor, 243u);
  EXPECT_EQ(ctx.package.patch, 1u);
  EXPECT_EQ(ctx.package.authors, "quenmarsh");
  // Stops the test here if the list is empty, because the next line takes its first element.
  ASSERT_EQ(ctx.windows.size(), 1u);
  const auto& w = ctx.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Corvessa");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.width, 1460u);
  EXPECT_EQ(w.height, 960u);
  EXPECT_EQ(w.min_width, 800u);
  EXPECT_EQ(w.min_height, 600u);
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.drag_drop);
  EXPECT_FALSE(w.zoom_hotkeys);
  EXPECT_FALSE(w.use_https_scheme);
  EXPECT_TRUE(w.resizable);
#ifndef CORVESSA_DEVELOPMENT_BUILD
  EXPECT_FALSE(ctx.dev_url) << "only development builds point at a development server";
#endif
}

TEST(Context, DefaultWindowIconIsRawRgbaInPlace) {
  auto a = app_lib::context::build_app_context(nullptr);
  auto b = app_lib::context::build_app_context(nullptr);
  ASSERT_EQ(a.window_icon_size, 512u);
  // Four bytes for each pixel: 512 * 512 * 4 = 1048576.
  ASSERT_EQ(a.window_icon.size(), 1048576u);
  EXPECT_EQ(a.window_icon.data(), b.window_icon.data()) << "referenced in place, not copied";
  // Rows follow one another from the top, so the centre pixel (256, 256) starts at byte (256 * 512
  // + 256) * 4 = 525312. Offset 0 is red and offset 3 is alpha.
  auto px = [&](unsigned x, unsigned y) { return &a.window_icon[(y * 512 + x) * 4]; };
  EXPECT_EQ(px(0, 0)[3], 0) << "corners are transparent";
  EXPECT_EQ(px(256, 256)[3], 255);
  EXPECT_EQ(px(256, 256)[0], 0x84);  // the disc
  EXPECT_EQ(px(256, 256 - 120)[0], 255);  // the ring
}

TEST(Context, PluginConfiguration) {
  auto ctx = app_lib::context::build_app_context(nullptr);
  EXPECT_EQ(ctx.plugins["deep-link"],
            ws::Json::parse(R"({"desktop":{"schemes":["chat.corvessa","corvessa-preview","corvessachat"]}})"));
  EXPECT_EQ(ctx.plugins["opener"], ws::Json::object());
  const auto& updater = ctx.plugins["updater"];
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  auto endpoint = updater["endpoints"][0].get<std::string>();
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // path is checked next, but the host is left open.
  EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
  EXPECT_NE(endpoint.find("/corvessa/latest/latest.json"), std::string::npos);
  EXPECT_TRUE(updater["pubkey"].is_string());
  std::vector<std::string> keys;
  for (auto& [k, v] : ctx.plugins.items()) keys.push_back(k);
  // Compares the complete list, so a plugin section added to the configuration has to be added
  // here too.
  EXPECT_EQ(keys, (std::vector<std::string>{"deep-link", "opener", "updater"}));
}

std::string base64(const std::string& raw) {
  // The length macro counts the terminating zero that sodium writes, and the resize below drops it
  // again.
  std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A minisign-style public key of our own, as the build setting carries it.
std::string make_pubkey(std::string& key_id, std::string& key) {
  // Each call makes a fresh random pair, so nothing here depends on a fixed key. The secret half
  // is not used.
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  key_id.resize(8);
  randombytes_buf(key_id.data(), 8);
  key.assign(reinterpret_cast<char*>(pk), sizeof pk);
  // Two letters, eight bytes of identifier and 32 of key make 42 bytes, which encode to 56
  // characters without padding.
  std::string line = base64("Ed" + key_id + key);
  // The hexadecimal text in the comment line is fixed and unrelated to the random identifier, so
  // the parser must take the identifier from the encoded line.
  std::string file = "untrusted comment: minisign public key 0123456789ABCDEF\n" + line + "\n";
  return base64(file);
}

TEST(UpdaterKey, OwnKeyPairParses) {
  // Must run before keys or random bytes are made. It returns 1 when already initialised, so
  // anything not negative is fine.
  ASSERT_GE(sodium_init(), 0);
  std::string id, key;
  auto text = make_pubkey(id, key);
  EXPECT_EQ(text.size(), 152u);
  auto parsed = app_lib::context::parse_updater_pubkey(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->key_id, id);
  EXPECT_EQ(parsed->key, key);
}

TEST(UpdaterKey, MalformedKeysAreRefused) {
  ASSERT_GE(sodium_init(), 0);
  std::string id, key;
  auto good = make_pubkey(id, key);
  // Each text is spoiled in one place: this one lacks the comment line, the next has Ex where Ed
  // belongs, and the last has a key of 31 bytes. Cutting the first character of a good key leaves
  // 151, which is not a multiple of four.
  std::string no_comment = base64(base64("Ed" + id + key) + "\n");
  std::string wrong_alg = base64("untrusted comment: x\n" + base64("Ex" + id + key) + "\n");
  std::string short_key = base64("untrusted comment: x\n" + base64("Ed" + id + key.substr(1)) + "\n");
  for (const auto& bad : {std::string(), std::string("not base64!"), good.substr(1), no_comment, wrong_alg, short_key}) {
    auto parsed = app_lib::context::parse_updater_pubkey(bad);
    EXPECT_FALSE(parsed) << bad;
    // A refusal must also say why, so an empty message fails.
    EXPECT_FALSE(parsed.error().empty());
  }
}

}  // namespace
