// The capability check of plugin commands, over the grants generated into the application context.
#include "window_shell/core.hpp"

#include <algorithm>
#include <cctype>

namespace ws {

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point for the last '*'.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

bool any_window_matches(const Json& grant, const std::string& label) {
  auto it = grant.find("windows");
  if (it == grant.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [&](const Json& w) { return w.is_string() && glob_match(w.get<std::string>(), label); });
}

bool context_matches(const AppContext& context, const Json& grant, const std::string& origin) {
  // Local grants: pages of the app's own origin. Remote grants would list their URL patterns.
  if (grant.value("local", false)) return is_app_origin(context, origin);
  auto it = grant.find("remote");
  if (it == grant.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [&](const Json& u) { return u.is_string() && glob_match(u.get<std::string>(), origin); });
}

// The URL with its scheme lower-cased, so "HTTPS://x" meets the pattern "https://*".
std::string normalised_url(std::string url) {
  auto colon = url.find(':');
  if (colon != std::string::npos)
    std::transform(url.begin(), url.begin() + colon, url.begin(), [](unsigned char c) { return std::tolower(c); });
  return url;
}

bool scope_allows(const AppContext& context, const std::string& owner, const GrantRequest& request) {
  if (owner != "opener") return true;
  // The opener's URL scope binds the commands that take a URL.
  if (request.command != "plugin:opener|open_url") return true;
  if (!request.args || !request.args->contains("url") || !(*request.args)["url"].is_string()) return false;
  auto url = normalised_url((*request.args)["url"].get<std::string>());
  auto scope = context.scopes.find("opener");
  if (scope == context.scopes.end()) return false;
  auto allow = scope->find("allow");
  if (allow == scope->end() || !allow->is_array()) return false;
  return std::any_of(allow->begin(), allow->end(), [&](const Json& entry) {
    return entry.contains("url") && entry["url"].is_string() && glob_match(entry["url"].get<std::string>(), url);
  });
}

}  // namespace

bool grant_allows(const AppContext& context, const GrantRequest& request) {
  if (!context.capabilities.is_array()) return false;
  bool granted = std::any_of(context.capabilities.begin(), context.capabilities.end(), [&](const Json& grant) {
    return grant.value("command", "") == request.command && any_window_matches(grant, request.window_label) &&
           context_matches(context, grant, request.origin);
  });
  if (!granted) return false;
  auto bar = request.command.find('|');
  std::string owner = request.command.substr(7, bar - 7);
  return scope_allows(context, owner, request);
}

}  // namespace ws
