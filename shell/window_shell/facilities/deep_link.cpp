#include "deep_link.hpp"

#include "process.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace ws::deep_link {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

class DeepLinkPlugin : public Plugin {
 public:
  explicit DeepLinkPlugin(std::function<std::vector<std::string>()> launch_args)
      : launch_args_(std::move(launch_args)) {}

  std::string name() const override { return kPluginName; }

  std::optional<std::string> setup(AppHandle& app, const AppContext& context) override {
    state_ = std::make_shared<DeepLinkState>(schemes_from_config(context.plugins));
    app.states().manage(state_);
    // A start by link holds that link as the current one; no page listens yet, so no event.
    state_->forward_cli_arguments(nullptr, launch_args_ ? launch_args_() : process::process_args());
    return std::nullopt;
  }

  bool handle_command(AppHandle& app, const std::string& command, CommandCall& call) override {
    auto bar = command.rfind('|');
    const std::string name = bar == std::string::npos ? command : command.substr(bar + 1);
    if (name != "get_current") return false;
    auto current = state_->get_current();
    call.resolver.resolve_value(current ? Json(*current) : Json(nullptr));
    return true;
  }

 private:
  std::function<std::vector<std::string>()> launch_args_;
  std::shared_ptr<DeepLinkState> state_;
};

}  // namespace

std::vector<std::string> schemes_from_config(const Json& plugins) {
  std::vector<std::string> out;
  if (!plugins.is_object()) return out;
  auto it = plugins.find(kPluginName);
  if (it == plugins.end() || !it->is_object()) return out;
  auto desktop = it->find("desktop");
  if (desktop == it->end() || !desktop->is_object()) return out;
  auto schemes = desktop->find("schemes");
  if (schemes == desktop->end() || !schemes->is_array()) return out;
  for (const auto& s : *schemes)
    if (s.is_string()) out.push_back(lower(s.get<std::string>()));
  return out;
}

DeepLinkState::DeepLinkState(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {
  for (auto& s : schemes_) s = lower(s);
}

std::optional<std::string> DeepLinkState::link_from_args(const std::vector<std::string>& argv) const {
  if (argv.size() != 2) return std::nullopt;
  // As URL parsers do with text from outside: no leading or trailing spaces or controls, no tabs or line breaks.
  std::string text;
  for (char c : argv[1])
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  auto is_c0_or_space = [](unsigned char c) { return c <= 0x20; };
  while (!text.empty() && is_c0_or_space(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && is_c0_or_space(text[start])) ++start;
  text.erase(0, start);

  // The link travels to the page as a string: raw bytes that are not UTF-8 cannot (escapes can, see below).
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  // Links arrive from other programs; the relaxed parse accepts what they commonly leave unescaped. The link is
  // forwarded as given, so it is parsed without decoding: "%E9" or "%00" in a query is not the shell's to judge,
  // and the host of one of our schemes is not a DNS name.
  GError* error = nullptr;
  GUri* uri = g_uri_parse(text.c_str(), GUriFlags(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED | G_URI_FLAGS_NON_DNS),
                          &error);
  if (!uri) {
    g_clear_error(&error);
    return std::nullopt;
  }
  std::string scheme = lower(g_uri_get_scheme(uri));
  g_uri_unref(uri);
  if (std::find(schemes_.begin(), schemes_.end(), scheme) == schemes_.end()) return std::nullopt;
  if (text.size() <= scheme.size() || lower(text.substr(0, scheme.size())) != scheme || text[scheme.size()] != ':')
    return std::nullopt;
  // Schemes compare without case; the link travels with its scheme in the canonical lower case.
  return scheme + text.substr(scheme.size());
}

bool DeepLinkState::forward_cli_arguments(EventEmitter* emitter, const std::vector<std::string>& argv) {
  auto link = link_from_args(argv);
  if (!link) return false;
  std::vector<std::string> links{*link};
  {
    std::lock_guard lock(mu_);
    current_ = links;
  }
  if (emitter) emitter->emit(kNewUrlEvent, Json(links));  // a failed emit is dropped
  return true;
}

std::optional<std::vector<std::string>> DeepLinkState::get_current() const {
  std::lock_guard lock(mu_);
  return current_;
}

std::shared_ptr<Plugin> plugin(std::function<std::vector<std::string>()> launch_args) {
  return std::make_shared<DeepLinkPlugin>(std::move(launch_args));
}

}  // namespace ws::deep_link
