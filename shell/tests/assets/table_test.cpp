/*
 * Checks asset tables from building to reading: build_table packs source files into one blob,
 * ws::AssetTable reads it, and the answers are compared with the input files. Some tests use the
 * tables linked into the test program, while others build blobs in memory so that they can choose
 * the keys or damage the bytes. Several tests read or overwrite the blob at fixed header offsets,
 * so a change of the table format must be carried over here.
 */
#include "fixture_table.hpp"
#include "generator.hpp"

#include "asset_siphash.hpp"
#include "asset_table_format.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;
using asset_table::SourceFile;

std::vector<SourceFile> fixture_files() { return asset_table::collect_files(CORVESSA_FIXTURE_WEB_DIR); }

SourceFile file(std::string key, std::string text) { return {std::move(key), std::vector<std::uint8_t>(text.begin(), text.end())}; }

TEST(AssetTable, FixtureRoundTripThroughTheLinkedBlob) {
  const auto files = fixture_files();
  const auto& table = fixture_table();
  // Equal counts, together with the lookup of each file below, show that the table holds no extra
  // entries. The minimum of ten keeps an almost empty fixture directory from passing the loop with
  // little checked.
  ASSERT_EQ(table.size(), files.size());
  ASSERT_GE(files.size(), 10u);
  for (const auto& f : files) {
    const auto bytes = table.get(f.key);
    ASSERT_TRUE(bytes) << f.key;
    EXPECT_EQ(*bytes, f.bytes) << f.key;
    const auto entry = table.find(f.key);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->key, f.key);
    EXPECT_EQ(entry->size, f.bytes.size());
  }
  for (const char* key : {"/index.html", "/settings/billing.html", "/h/index.html", "/h/[roomId].html", "/login.html",
                          "/manifest.json", "/.well-known/apple-app-site-association"})
    EXPECT_TRUE(table.contains(key)) << key;
}

// The table itself matches whole keys byte for byte. Adding ".html", dropping a slash and decoding
// percent escapes belong to resolve_asset, so these forms must all miss here.
TEST(AssetTable, MissesWithoutAnExactKey) {
  const auto& table = fixture_table();
  for (const char* key : {"/INDEX.html", "/Index.html", "/Login.html", "/h/[ROOMID].html",  // case differs
                          "/index.htm", "/index.", "/settings/billing", "/settings", "/h/[roomId]", "/h",  // prefixes
                          "/index.html/", "/index.htmlx", "index.html", "", "/", "//index.html", "/%5Bx%5D"})
    EXPECT_FALSE(table.get(key)) << '"' << key << '"';
}

TEST(AssetTable, ScriptHashesOnePerScript) {
  const auto& table = fixture_table();
  std::size_t scripts = 0;
  for (const auto& f : fixture_files())
    if (f.key.ends_with(".js")) ++scripts;
  const auto hashes = table.script_hashes();
  ASSERT_EQ(hashes.size(), scripts);
  for (auto h : hashes) {
    // A SHA-256 digest has 32 bytes, which is 44 base64 characters; with the 8 characters of
    // "'sha256-" and the closing quote that makes 53.
    EXPECT_EQ(h.size(), 53u) << h;
    EXPECT_TRUE(h.starts_with("'sha256-") && h.ends_with("='")) << h;
  }
  // SHA-256("abc") in base64.
  EXPECT_EQ(asset_table::script_hash({'a', 'b', 'c'}), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  EXPECT_EQ(asset_table::script_hash({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // No policy is configured, so no page carries hashes.
  EXPECT_TRUE(table.page_script_hashes("/index.html").empty());
}

// The slot of every key, computed step by step from the blob as a reader of the table format would.
TEST(AssetTable, LookupFollowsTheChdFormula) {
  // The fixed seed gives the same keys on each run, so a failure can be repeated.
  std::mt19937_64 rng(7);
  std::vector<SourceFile> files;
  std::set<std::string> keys;
  while (keys.size() < 2000) {
    std::string key = "/assets/" + std::to_string(rng() % 100000) + "/" + std::to_string(rng()) + ".png";
    // The set drops repeated keys, so the loop ends with exactly 2000 distinct files.
    if (keys.insert(key).second) files.push_back(file(key, key));
  }
  files.push_back(file("/index.html", ""));  // empty file
  files.push_back(file("/h/[roomId].html", "room"));
  files.push_back(file("/(tabs)/n/drafts/index.html", "drafts"));
  files.push_back(file("/caf\xC3\xA9.html", "utf-8 key"));
  const auto blob = asset_table::build_table(files, {.quality = 1, .threads = 4});
  const ws::AssetTable table(blob);
  ASSERT_EQ(table.size(), files.size());
  // One displacement pair serves five keys on average, rounded up: 2004 files give (2004 + 4) / 5
  // = 401.
  EXPECT_EQ(table.displacement_count(), (files.size() + 4) / 5);

  namespace layout = ws::asset_format;
  const std::span<const std::uint8_t> b(blob);
  // The header holds the number of displacement pairs at byte 24, the number of slots at 28 and
  // the offset of the pairs at 32.
  const std::uint32_t n_disp = layout::read_u32(b, 24), n = layout::read_u32(b, 28);
  const std::uint32_t disp_off = layout::read_u32(b, 32);
  std::set<std::size_t> slots;
  for (const auto& f : files) {
    const auto h = ws::siphash::sip13_128(f.key.data(), f.key.size(), 0, table.hash_key());
    // The hash is cut into 32-bit parts: the upper half of h1 picks the displacement pair, while
    // its lower half and the lower half of h2 go into the slot formula.
    const std::uint32_t g = static_cast<std::uint32_t>(h.h1 >> 32);
    const std::uint32_t f1 = static_cast<std::uint32_t>(h.h1 & 0xffffffffu);
    const std::uint32_t f2 = static_cast<std::uint32_t>(h.h2 & 0xffffffffu);
    // A pair takes 8 bytes, d1 before d2, so pair 3 has d1 at disp_off + 24 and d2 at disp_off +
    // 28.
    const std::uint32_t d1 = layout::read_u32(b, disp_off + 8 * (g % n_disp));
    const std::uint32_t d2 = layout::read_u32(b, disp_off + 8 * (g % n_disp) + 4);
    // The sum must wrap at 32 bits before the remainder is taken; wider arithmetic would pick
    // other slots. With d1 = 2, d2 = 3, f1 = 5, f2 = 7 and n = 10, the sum is 20 and the slot is
    // 0.
    const std::uint32_t slot = static_cast<std::uint32_t>(d2 + f1 * d1 + f2) % n;
    EXPECT_EQ(table.entry(slot).key, f.key);
    slots.insert(slot);
    const auto bytes = table.get(f.key);
    ASSERT_TRUE(bytes) << f.key;
    EXPECT_EQ(*bytes, f.bytes);
  }
  // As many distinct slots as files means that no two keys share one.
  EXPECT_EQ(slots.size(), files.size());
}

TEST(AssetTable, GenerationIsReproducible) {
  const auto files = fixture_files();
  // The thread count may change only the speed, not a single byte of the blob.
  EXPECT_EQ(asset_table::build_table(files, {.quality = 5, .threads = 1}),
            asset_table::build_table(files, {.quality = 5, .threads = 8}));
}

TEST(AssetTable, RejectsMalformedBlobs) {
  const auto good = asset_table::build_table({file("/index.html", "<p>hi</p>")}, {.quality = 5});
  // The undamaged blob must load, so that each throw below can be put down to the damage.
  ASSERT_NO_THROW(ws::AssetTable{good});
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  // Byte 36 starts the offset of the entry array, so one case overwrites that offset, while the
  // last follows it and overwrites a field of the first entry.
  const std::vector<Case> cases = {
      {"empty", [](auto& b) { b.clear(); }},
      {"truncated", [](auto& b) { b.pop_back(); }},
      {"bad magic", [](auto& b) { b[0] = 'X'; }},
      {"other version", [](auto& b) { b[8] = 2; }},
      {"entries past the end", [](auto& b) { b[36] = 0xff; b[37] = 0xff; }},
      {"key past the end", [](auto& b) {
         const auto e = ws::asset_format::read_u32(b, 36);
         b[e + 4] = 0xff; b[e + 5] = 0xff;
       }},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh copy, so the changes do not add up.
    auto blob = good;
    c.damage(blob);
    EXPECT_THROW(ws::AssetTable{blob}, std::invalid_argument) << c.what;
  }
}

TEST(AssetTable, CorruptStreamIsReportedNotServed) {
  auto blob = asset_table::build_table({file("/index.html", std::string(4000, 'a') + "end")}, {.quality = 5});
  const auto entries = ws::asset_format::read_u32(blob, 36);
  // The only entry keeps the offset of its stored value 8 bytes in; flipping the first byte there
  // leaves the header and entry intact. The table therefore still loads, and the damage is
  // reported only when get reads the value.
  const auto value_off = ws::asset_format::read_u32(blob, entries + 8);
  blob[value_off] ^= 0xff;
  const ws::AssetTable table(blob);
  EXPECT_THROW(table.get("/index.html"), ws::CorruptAsset);
}

TEST(AssetTable, CollectsEveryFileWithSlashKeys) {
  // The process id keeps test programs running at the same time out of each other's directory.
  const fs::path root = fs::temp_directory_path() / ("asset-collect-" + std::to_string(::getpid()));
  fs::create_directories(root / "a" / "(tabs)");
  // Each temporary stream closes at the end of its statement, so the contents are on disk before
  // the files are collected.
  std::ofstream(root / "index.html") << "i";
  std::ofstream(root / "a" / "(tabs)" / "[id].html") << "x";
  std::ofstream(root / ".routes.json") << "{}";
  fs::create_directories(root / "empty-dir");
  const auto files = asset_table::collect_files(root);
  // Removing the tree before the checks leaves nothing behind when one fails, and gives the last
  // check a root that no longer exists.
  fs::remove_all(root);
  std::vector<std::string> keys;
  for (const auto& f : files) keys.push_back(f.key);
  // The order counts too: keys are expected sorted, and the empty directory adds none.
  EXPECT_EQ(keys, (std::vector<std::string>{"/.routes.json", "/a/(tabs)/[id].html", "/index.html"}));
  EXPECT_THROW(asset_table::collect_files(root), std::runtime_error);
}

TEST(AssetTable, ProgramTableServesTheStartPage) {
  const auto& table = ws::embedded_assets();
  EXPECT_GT(table.size(), 0u);
  const auto start = table.get("/index.html");
  ASSERT_TRUE(start);
  EXPECT_NE(as_text(*start).find("<html"), std::string::npos);
}

// Serving hands the program-image pages of an asset back to the system; reading it again must give the same bytes.
TEST(AssetTable, ProgramTableReadsTheSameAfterServing) {
  const auto& table = ws::embedded_assets();
  std::size_t served = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string key(table.entry(i).key);
    const auto first = ws::resolve_asset(table, key);
    // Lookup by request may lead to another key than the stored name; such entries are skipped,
    // and the final count makes sure that not all of them were.
    if (!first || first->key != key) continue;
    const auto again = ws::resolve_asset(table, key);
    ASSERT_TRUE(again) << key;
    EXPECT_EQ(again->bytes, first->bytes) << key;
    // This read goes straight to the table, and an empty result would also compare unequal.
    EXPECT_EQ(table.get(key), first->bytes) << key;
    ++served;
  }
  EXPECT_GT(served, 0u);
}

}  // namespace
