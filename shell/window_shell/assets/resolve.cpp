/*
 * Turns the URL a page asks for into an asset's bytes, key and content type. resolve_asset cuts
 * off the query and fragment, strips the origin, decodes percent escapes and then tries a short
 * list of keys in the asset table, ending with the index page. The content type comes from the key
 * that was found, not from the request, so "/about" answered by "/about.html" is still text/html.
 * The functions share no state, but the view strip_origin returns points into its argument.
 */
#include "window_shell/assets.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace ws {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Copies valid UTF-8 and puts one U+FFFD for each maximal invalid subpart, as browsers decode.
std::string utf8_lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only begin overlong forms, so they drop to the last branch together with
    // stray continuation bytes and F5 to FF.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      // After E0 and F0 the raised lower bound shuts out overlong forms. After ED the lowered
      // upper bound shuts out surrogates, and after F4 code points above U+10FFFF.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t got = 0;
    while (got < need && i + 1 + got < in.size()) {
      const auto c = static_cast<unsigned char>(in[i + 1 + got]);
      const bool ok = got == 0 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
      if (!ok) break;
      ++got;
    }
    if (got == need) {
      out.append(in.substr(i, need + 1));
    } else {
      out += kReplacement;
    }
    // The byte that broke a sequence is not consumed but read again as a lead byte: E2 82 41 gives
    // one U+FFFD and then 'A'.
    i += 1 + got;
  }
  return out;
}

// "scheme://host/path" -> "/path"; a bare path is left as it is.
std::string_view strip_origin(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return url;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return url;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return url;
  }
  const auto authority = url.substr(colon + 3);
  const auto slash = authority.find('/');
  return slash == std::string_view::npos ? std::string_view{} : authority.substr(slash);
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// Bytes are collected first and checked as UTF-8 afterwards, because one character can span
// several escapes, as in "%C3%A9".
std::string percent_decode_utf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      // Copy the run up to the next escape in one go.
      const auto next = std::min(text.find('%', i), text.size());
      bytes.append(text.substr(i, next - i));
      // The loop's ++i then lands on the '%' itself, or on the end.
      i = next - 1;
      continue;
    }
    // A cut-off or non-hex escape keeps its '%' as plain text, so "100%" stays "100%".
    if (i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? bytes : utf8_lossy(bytes);
}

std::string_view content_type_for(std::string_view key) {
  // Only the last segment counts, so the dot in "/v1.2/readme" is not taken for an extension.
  const auto slash = key.rfind('/');
  const auto name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  if (name == "apple-app-site-association") return "application/json";
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const auto ext = name.substr(dot + 1);
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"svg", "image/svg+xml"},
      {"ico", "image/x-icon"},
      {"ttf", "font/ttf"},
      {"woff2", "font/woff2"},
      {"txt", "text/plain"},
      {"map", "application/json"},
      {"wasm", "application/wasm"},
  }};
  for (const auto& [e, type] : kTypes)
    if (iequals(ext, e)) return type;
  return "application/octet-stream";
}

std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view request_url) {
  // The cut comes before decoding, so an escaped '?' stays part of the name: "/a%3Fb?x=1" becomes
  // "/a?b".
  auto path = request_url.substr(0, request_url.find_first_of("?#"));
  path = strip_origin(path);
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode_utf8(path);
  std::string_view rest = decoded;
  if (rest.empty()) {
    rest = "index.html";
  } else if (rest.front() == '/') {
    rest.remove_prefix(1);
  }
  auto served = [](std::string key, const AssetTable::Entry& entry) {
    ResolvedAsset out;
    out.bytes = decompress(entry);
    out.content_type = std::string(content_type_for(key));
    out.key = std::move(key);
    return out;
  };
  // Candidates share the key's storage: "/" + path, then with ".html", then with "/index.html".
  std::string key;
  // 12 is the leading '/' plus the 11 characters of "/index.html", the longest suffix.
  key.reserve(rest.size() + 12);
  key.push_back('/');
  key += rest;
  const std::size_t base = key.size();
  for (std::string_view suffix : {std::string_view{}, std::string_view{".html"}, std::string_view{"/index.html"}}) {
    key.resize(base);
    key += suffix;
    if (auto entry = table.find(key)) return served(std::move(key), *entry);
  }
  // An unknown path gets the index page, so nullopt means the table has no "/index.html".
  if (auto entry = table.find("/index.html")) return served("/index.html", *entry);
  return std::nullopt;
}

}  // namespace ws
