// Semantic-version precedence and the manifest's offer.
#include "updater_manifest.hpp"

#include <gtest/gtest.h>

namespace {

using ws::updater::compare_versions;
using ws::updater::parse_version;

TEST(UpdaterVersion, PrecedenceFollowsSemanticVersioning) {
  // Each is lower than the next.
  const char* ordered[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                           "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.2.0", "1.10.0", "1.243.1",
                           "1.244.0-rc.1", "1.244.0", "2.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_version(ordered[i]), b = parse_version(ordered[i + 1]);
    // Stops the test here because the next lines dereference both results.
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare_versions(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_versions(*b, *a), 0) << ordered[i + 1] << " > " << ordered[i];
  }
  // Build metadata and a leading "v" do not count.
  EXPECT_EQ(compare_versions(*parse_version("1.2.3+build.7"), *parse_version("v1.2.3")), 0);
  // Covers too few or too many parts, leading zeros (01, and 01 as a pre-release identifier),
  // empty identifiers after "-", "+" or between dots, and a character outside the allowed set.
  for (auto bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+", "a.b.c",
                   "1.2.-3", "1.2.3-a_b"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

// Lists two platforms with different urls and signatures, so a reader that picks the wrong entry
// is caught. The version is pasted in unescaped and must not contain quotes or backslashes.
std::string manifest(const std::string& version) {
  return R"({"version":")" + version + R"(","notes":"Fixes","pub_date":"2026-12-20T10:00:00Z","platforms":{)"
         R"("linux-x86_64":{"url":"https://dl.example/corvessa","signature":"c2ln"},)"
         R"("windows-x86_64":{"url":"https://dl.example/setup.exe","signature":"d2lu"}}})";
}

TEST(UpdaterManifest, OffersOnlyAHigherVersionForThisPlatform) {
  const auto current = *parse_version("1.243.1");
  struct Case {
    std::string version;
    bool offered;
  } cases[] = {{"1.243.0", false}, {"1.243.1", false}, {"1.243.1-rc.1", false}, {"1.243.1+other", false},
               {"1.243.2-beta", true}, {"1.244.0", true}, {"v2.0.0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    auto offer = ws::updater::read_manifest(manifest(c.version), "linux-x86_64", current);
    // Two layers: the outer result says whether the manifest could be read, the inner optional
    // whether it holds an offer. An equal or lower version is a successful read with an empty
    // inside.
    ASSERT_TRUE(offer) << offer.error();
    ASSERT_EQ(offer->has_value(), c.offered);
    if (c.offered) {
      EXPECT_EQ((*offer)->url, "https://dl.example/corvessa");
      EXPECT_EQ((*offer)->signature, "c2ln");
      EXPECT_EQ((*offer)->notes, "Fixes");
      EXPECT_EQ((*offer)->pub_date, "2026-12-20T10:00:00Z");
    }
  }
  // The offered version comes back without its leading "v".
  EXPECT_EQ((*ws::updater::read_manifest(manifest("v2.0.0"), "linux-x86_64", current))->version, "2.0.0");
}

TEST(UpdaterManifest, RefusesWhatIsNotAManifest) {
  const auto current = *parse_version("1.243.1");
  // Every entry that has a readable version says 2.0.0, above the current 1.243.1. A missing
  // platform entry, url or signature is therefore an error here, while the same gap in an older
  // manifest is not.
  for (const std::string bad :
       {"", "[]", "not json", R"({"platforms":{}})", R"({"version":"next","platforms":{}})",
        R"({"version":"2.0.0"})", R"({"version":"2.0.0","platforms":{"darwin-universal":{"url":"u","signature":"s"}}})",
        R"({"version":"2.0.0","platforms":{"linux-x86_64":{"url":"https://x"}}})",
        R"({"version":"2.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})"}) {
    EXPECT_FALSE(ws::updater::read_manifest(bad, "linux-x86_64", current)) << bad;
  }
  // An older manifest need not list this platform: there is nothing to offer.
  auto none = ws::updater::read_manifest(R"({"version":"1.0.0","platforms":{}})", "linux-x86_64", current);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
}

TEST(UpdaterManifest, PlatformKeyOfThisBuild) {
#if defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(ws::updater::platform_key(), "linux-x86_64");
#else
  EXPECT_FALSE(ws::updater::platform_key().empty());
#endif
}

}  // namespace
