/*
 * Checks how a request URL or path becomes a stored key, its bytes and a content type. Each
 * table-driven test loops over inputs with their expected answers and streams the input into the
 * failure message, so a failing row can be found. The resolving tests mostly use the table
 * embedded in the test program; the first also compares the served bytes with the files under
 * CORVESSA_FIXTURE_WEB_DIR, so both must come from the same tree. Extension lookup and percent
 * decoding are also tested alone, without a table.
 */
#include "fixture_table.hpp"
#include "generator.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Keys begin with a slash, so the directory and key are joined without a separator. Binary mode
// keeps the bytes unchanged. A file that cannot be opened gives an empty string rather than an
// error, which shows up only as a mismatch with the served bytes.
std::string fixture_text(const std::string& key) {
  std::ifstream in(std::string(CORVESSA_FIXTURE_WEB_DIR) + key, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Serves as both the URL and the expected key, so the fixture tree must hold a file of exactly
// this name.
const std::string kScript = "/_expo/static/js/web/index-3f9c1d2b7a6e4c58b0d1e2f3a4b5c6d7.js";

TEST(ResolveAsset, RequestPathsToServedKeys) {
  struct Case {
    std::string url, key;
  };
  // Unknown paths are expected to get the start page, not an empty result. For example,
  // "/login%FF" decodes to a name ending in the replacement character, which matches no key, so
  // "/index.html" is served.
  const std::vector<Case> cases = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"corvessa://app/", "/index.html"},
      {"corvessa://app", "/index.html"},
      {"index.html", "/index.html"},  // the window's start URL
      {"/index.html", "/index.html"},
      {"/login", "/login.html"},
      {"/login.html", "/login.html"},
      {"/settings/billing", "/settings/billing.html"},
      {"/settings/billing/", "/settings/billing.html"},
      {"corvessa://app/settings/billing/", "/settings/billing.html"},
      // Query and fragment never change the answer, even when they hold slashes or '#'.
      {"/settings/billing?tab=plans&x=/y", "/settings/billing.html"},
      {"/settings/billing#invoices", "/settings/billing.html"},
      {"/settings/billing/?a=b#c?d", "/settings/billing.html"},
      {"/login?next=/settings/billing", "/login.html"},
      {"corvessa://app/?x=1", "/index.html"},
      {"corvessa://app?x=/login", "/index.html"},
      {"corvessa://app#/login", "/index.html"},
      {"/login://app/x", "/index.html"},  // a "://" inside the path is not an origin
      {"/h", "/h/index.html"},
      {"/h/", "/h/index.html"},
      {"/h/5f2c", "/index.html"},  // dynamic page is stored under its literal name only
      {"/h/%5BroomId%5D.html", "/h/[roomId].html"},
      {"/h/%5broomId%5d", "/h/[roomId].html"},
      {"/h/[roomId]", "/h/[roomId].html"},
      {"/log%69n", "/login.html"},
      {"/settings%2Fbilling", "/settings/billing.html"},
      {kScript, kScript},
      {"/_expo/static/js/web/index-0000.js", "/index.html"},  // an old chunk name gets the start page
      {"/Login", "/index.html"},                                // case differs
      {"/LOGIN.HTML", "/index.html"},
      {"/settings/billing//", "/index.html"},  // only one trailing slash is dropped
      {"//login", "/index.html"},              // only one leading slash is dropped
      {"/%E0%A4%A", "/index.html"},            // invalid percent sequence
      {"/login%FF", "/index.html"},
      {"/%", "/index.html"},
      {"/manifest.json", "/manifest.json"},
  };
  const auto& table = fixture_table();
  for (const auto& c : cases) {
    const auto served = ws::resolve_asset(table, c.url);
    // Stops the test before an empty result is dereferenced; the EXPECT checks below let the
    // remaining rows run.
    ASSERT_TRUE(served) << c.url;
    // The key tells a real hit from a fallback, which would also return a result.
    EXPECT_EQ(served->key, c.key) << '"' << c.url << '"';
    EXPECT_EQ(as_text(served->bytes), fixture_text(c.key)) << c.url;
  }
}

// The type must come from the key that was served, not from the URL. "/settings/billing/" has no
// extension but is served from a .html key, and "/missing.png" is answered with the start page, so
// it must not be labelled image/png.
TEST(ResolveAsset, ContentTypeFollowsTheServedKey) {
  const auto& table = fixture_table();
  struct Case {
    std::string url, type;
  };
  for (const auto& c : std::vector<Case>{
           {"/settings/billing/", "text/html"},
           {kScript, "text/javascript"},
           {"/_expo/static/css/web-8a1b2c3d4e5f60718293a4b5c6d7e8f9.css", "text/css"},
           {"/manifest.json", "application/json"},
           {"/assets/assets/images/icon.5d41402abc4b2a76b9719d911017c592.png", "image/png"},
           {"/.well-known/apple-app-site-association", "application/json"},
           {"/missing.png", "text/html"},  // falls back to the start page
       }) {
    const auto served = ws::resolve_asset(table, c.url);
    ASSERT_TRUE(served) << c.url;
    EXPECT_EQ(served->content_type, c.type) << c.url;
  }
}

TEST(ResolveAsset, NothingWhenTheTableHasNoStartPage) {
  const std::string page = "<p>login</p>";
  // The inner braces build the byte vector from an iterator pair, so the only entry holds the
  // page's 12 bytes.
  const auto blob = asset_table::build_table({{"/login.html", {page.begin(), page.end()}}}, {.quality = 5});
  const ws::AssetTable table(blob);
  // This hit shows that the table works, so the two empty results below come from the lack of
  // "/index.html" to fall back on.
  EXPECT_TRUE(ws::resolve_asset(table, "/login"));
  EXPECT_FALSE(ws::resolve_asset(table, "/"));
  EXPECT_FALSE(ws::resolve_asset(table, "/missing"));
}

TEST(ContentType, ByExtension) {
  struct Case {
    const char* key;
    const char* type;
  };
  // The last extension decides, so "/a.js.map" is JSON and not a script. A dot in a directory name
  // does not count, as "/v1.2/data" shows, and upper case is accepted. The two association files
  // have no extension and are known by name.
  for (const auto& c : std::vector<Case>{
           {"/a.html", "text/html"},           {"/a.js", "text/javascript"},   {"/a.css", "text/css"},
           {"/a.json", "application/json"},    {"/a.png", "image/png"},        {"/a.jpg", "image/jpeg"},
           {"/a.jpeg", "image/jpeg"},          {"/a.svg", "image/svg+xml"},    {"/favicon.ico", "image/x-icon"},
           {"/f/Inter.ttf", "font/ttf"},       {"/f/a.woff2", "font/woff2"},   {"/robots.txt", "text/plain"},
           {"/a.js.map", "application/json"},  {"/a.wasm", "application/wasm"}, {"/IMG.PNG", "image/png"},
           {"/.well-known/apple-app-site-association", "application/json"},
           {"/apple-app-site-association", "application/json"},
           {"/a.woff", "application/octet-stream"}, {"/README", "application/octet-stream"},
           {"/v1.2/data", "application/octet-stream"}, {"/a.", "application/octet-stream"},
       })
    EXPECT_EQ(ws::content_type_for(c.key), c.type) << c.key;
}

TEST(PercentDecode, Utf8WithReplacement) {
  struct Case {
    std::string in, out;
  };
  // Malformed escapes stay as text, while decoded bytes that are not valid UTF-8 become U+FFFD. In
  // "%%41" the first percent sign has no two hex digits after it and stays, then "%41" gives "A".
  // In "%E2%28%A1" the "(" breaks the sequence begun by E2, so E2 and the stray A1 are each
  // replaced. One expected literal is split before "b", which would otherwise be read as part of
  // the hex escape; the NUL is built by count because a plain literal would end at it.
  for (const auto& c : std::vector<Case>{
           {"/h/%5BroomId%5D.html", "/h/[roomId].html"},
           {"%28tabs%29", "(tabs)"},
           {"caf%C3%A9", "caf\xC3\xA9"},
           {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
           {"%f0%9f%98%80", "\xF0\x9F\x98\x80"},
           {"caf\xC3\xA9", "caf\xC3\xA9"},  // already UTF-8
           {"a%FFb", "a\xEF\xBF\xBD" "b"},
           {"%E2%82", "\xEF\xBF\xBD"},  // truncated sequence: one replacement
           {"%E2%28%A1", "\xEF\xBF\xBD(\xEF\xBF\xBD"},
           {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong
           {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
           {"%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
           {"%zz", "%zz"},
           {"100%", "100%"},
           {"%4", "%4"},
           {"a%2", "a%2"},
           {"%%41", "%A"},
           {"%00", std::string(1, '\0')},
       })
    EXPECT_EQ(ws::percent_decode_utf8(c.in), c.out) << c.in;
}

}  // namespace
