/*
 * Decides whether a manifest offers something newer than the running program. read_manifest parses
 * the JSON, has parse_version and compare_versions rank its version against the current one, and
 * only for a higher version looks up the platform's entry and builds the offer. The comparison
 * relies on the parser having refused malformed identifiers, so a Version filled by other means
 * must keep the same rules. Nothing here fetches or verifies; the address and signature are passed
 * on as text.
 */
#include "updater_manifest.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace ws::updater {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives nullopt for an empty text, a non-digit, a leading zero ("01", though "0" is fine) or a
// value that does not fit 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
  // No leading zeros in a version number.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool identifier_ok(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Digit strings are compared as text: "9" is below "10" because it is shorter, and at equal length
// text order is numeric order. This holds only without leading zeros, which parse_version refuses.
int compare_identifier(const std::string& a, const std::string& b) {
  const bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros: longer is larger
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  if (na != nb) return na ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  // Build metadata is cut off first because it may contain '-', which would otherwise be taken for
  // the start of a pre-release, as in "1.2.3+build-5".
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    text = text.substr(0, plus);
    if (build.empty()) return std::nullopt;
    for (std::size_t start = 0;;) {
      auto dot = build.find('.', start);
      // When no dot is left, dot - start is a huge count, which substr clamps to the end of the
      // text.
      if (!identifier_ok(build.substr(start, dot - start))) return std::nullopt;
      if (dot == std::string_view::npos) break;
      start = dot + 1;
    }
  }
  std::string_view core = text, pre;
  // The first '-' ends the core, since the three numbers cannot contain one; later ones belong to
  // the pre-release, so "1.0.0-rc-1" has the single identifier "rc-1".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
  }
  Version v;
  std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    auto dot = core.find('.', start);
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto n = number(core.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    start = dot + 1;
  }
  if (!pre.empty()) {
    for (std::size_t s = 0;;) {
      auto dot = pre.find('.', s);
      std::string_view id = pre.substr(s, dot == std::string_view::npos ? std::string_view::npos : dot - s);
      // A purely numeric identifier must also pass number(), so "beta.02" is refused while
      // "beta.0a" is accepted.
      if (!identifier_ok(id) || (all_digits(id) && !number(id))) return std::nullopt;
      v.pre_release.emplace_back(id);
      if (dot == std::string_view::npos) break;
      s = dot + 1;
    }
  }
  return v;
}

int compare_versions(const Version& a, const Version& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  // With equal numbers, a version without a pre-release ranks higher: 1.2.0 is above 1.2.0-beta.
  if (a.pre_release.empty() || b.pre_release.empty()) {
    if (a.pre_release.empty() == b.pre_release.empty()) return 0;
    return a.pre_release.empty() ? 1 : -1;
  }
  for (std::size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i)
    if (int c = compare_identifier(a.pre_release[i], b.pre_release[i])) return c;
  // All shared identifiers are equal here, so the longer list wins: 1.0.0-beta.1 is above
  // 1.0.0-beta.
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

// Fixed at compile time, so a 32-bit x86 build asks for the i686 entry even on a 64-bit system.
std::string platform_key() {
#if defined(_WIN32)
  std::string os = "windows";
#elif defined(__APPLE__)
  std::string os = "darwin";
#else
  std::string os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
  return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return os + "-aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return os + "-i686";
#else
  return os + "-unknown";
#endif
}

Result<std::optional<UpdateOffer>> read_manifest(std::string_view body, std::string_view platform, const Version& current) {
  // The last argument turns exceptions off; malformed JSON comes back as a discarded value
  // instead.
  const auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return fail("the update manifest is not a JSON object");
  auto text = [&](const nlohmann::json& obj, const char* key) -> std::optional<std::string> {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto version_text = text(json, "version");
  if (!version_text) return fail("the update manifest has no version");
  auto version = parse_version(*version_text);
  if (!version) return fail("the update manifest's version is not a semantic version: " + *version_text);
  // Returns before the platforms are looked at, so a manifest that is not newer is no error even
  // if it lacks this platform.
  if (compare_versions(*version, current) <= 0) return std::optional<UpdateOffer>();

  auto platforms = json.find("platforms");
  if (platforms == json.end() || !platforms->is_object()) return fail("the update manifest lists no platforms");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object())
    return fail("the update manifest has no update for " + std::string(platform));
  UpdateOffer offer;
  offer.version = *version_text;
  // Indexing is valid because parse_version refuses an empty text. The prefix it skipped is
  // removed here as well, so "v1.2.3" is offered as "1.2.3".
  if (offer.version[0] == 'v' || offer.version[0] == 'V') offer.version.erase(0, 1);
  offer.notes = text(json, "notes").value_or("");
  offer.pub_date = text(json, "pub_date").value_or("");
  auto url = text(*entry, "url");
  auto signature = text(*entry, "signature");
  if (!url || url->empty()) return fail("the update manifest gives no download address for " + std::string(platform));
  if (!signature || signature->empty()) return fail("the update manifest gives no signature for " + std::string(platform));
  offer.url = *url;
  offer.signature = *signature;
  return std::optional<UpdateOffer>(std::move(offer));
}

}  // namespace ws::updater
