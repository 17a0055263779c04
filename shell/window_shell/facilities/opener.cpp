/*
 * Opens URLs through the desktop's handler, for a page's open_url command and for code that holds
 * the managed OpenerState. Setup has to run before commands, since it creates the state that the
 * command handler dereferences. With link interception on, a page script turns new-window and Ctrl
 * or Shift clicks on http, https, mailto and tel links into that same command. Both routes end in
 * one Launcher, where an empty optional means success and a text is the reason for failure.
 */
#include "opener.hpp"

#include <gio/gio.h>

namespace ws::opener {
namespace {

// Runs in every local-origin page. The listener sits on window in the bubbling phase, so the page's own handlers
// (React's root listener included) have had their turn and defaultPrevented tells whether they took the click.
constexpr const char* kLinkScript = R"JS((function () {
  if (window.__WS_LINK_OPENER__) return;
  Object.defineProperty(window, '__WS_LINK_OPENER__', { value: true });
  var SYSTEM_PROTOCOLS = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    var path = typeof e.composedPath === 'function' ? e.composedPath() : [];
    var a = null;
    for (var i = 0; i < path.length; i++) {
      var el = path[i];
      if (el && el.tagName === 'A' && typeof el.href === 'string') { a = el; break; }
    }
    if (!a || !a.getAttribute('href')) return;
    if (!(a.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    var url;
    try { url = new URL(a.href, document.baseURI); } catch (_) { return; }
    if (SYSTEM_PROTOCOLS.indexOf(url.protocol) < 0) return;
    var bridge = window.__WS_BRIDGE__;
    if (!bridge || typeof bridge.invoke !== 'function') return;
    e.preventDefault();
    Promise.resolve(bridge.invoke('plugin:opener|open_url', { url: url.href })).catch(function (err) {
      console.error('Could not open the link', err);
    });
  });
})();
)JS";

class OpenerPlugin : public Plugin {
 public:
  OpenerPlugin(Options options, Launcher launcher) : options_(options), launcher_(std::move(launcher)) {}

  std::string name() const override { return kPluginName; }

  std::optional<std::string> setup(AppHandle& app, const AppContext& context) override {
    state_ = std::make_shared<OpenerState>(launcher_ ? launcher_ : system_launcher());
    app.states().manage(state_);
    return std::nullopt;
  }

  bool handle_command(AppHandle& app, const std::string& command, CommandCall& call) override {
    // The part after the last bar is the name: "plugin:opener|open_url" gives "open_url", and a
    // command without a bar is taken whole.
    auto bar = command.rfind('|');
    const std::string name = bar == std::string::npos ? command : command.substr(bar + 1);
    if (name != "open_url") return false;
    auto url = command_arg_string(call, "url");
    // A bad argument still returns true, because the rejection has already answered the call.
    if (!url) {
      call.resolver.reject(url.error());
      return true;
    }
    if (auto e = state_->open_url(*url)) {
      call.resolver.reject(*e);
    } else {
      call.resolver.resolve_value(Json(nullptr));
    }
    return true;
  }

  std::vector<std::string> init_scripts(const AppContext& context) const override {
    if (!options_.intercept_links) return {};
    return {link_interception_script(context.names)};
  }

 private:
  Options options_;
  Launcher launcher_;
  std::shared_ptr<OpenerState> state_;
};

}  // namespace

std::string link_interception_script(const ShellNames& names) {
  // The marker sits beside the bridge object: "__X__" marks itself "__X_LINK_OPENER__".
  std::string marker = names.bridge_object;
  // For "__WS_BRIDGE__" the last two underscores go first, which gives
  // "__WS_BRIDGE_LINK_OPENER__". A name without that ending is kept whole and only gets the
  // suffix.
  if (marker.ends_with("__")) marker.resize(marker.size() - 2);
  marker += "_LINK_OPENER__";
  std::string script = kLinkScript;
  // The search goes on behind the inserted text; a value equal to its token, such as
  // "__WS_BRIDGE__", would otherwise be found at the same place forever. Values go in unquoted, so
  // the bridge name must be a plain JavaScript identifier.
  for (auto [token, value] : {std::pair<std::string_view, const std::string&>{"__WS_LINK_OPENER__", marker},
                              std::pair<std::string_view, const std::string&>{"__WS_BRIDGE__", names.bridge_object}})
    for (auto pos = script.find(token); pos != std::string::npos; pos = script.find(token, pos + value.size()))
      script.replace(pos, token.size(), value);
  return script;
}

// The desktop's handler for the URL (GIO's default-application lookup), else xdg-open started with an argument
// vector. The URL is one argument and never passes through a shell.
__attribute__((weak)) Launcher system_launcher() {
  return [](const std::string& url) -> std::optional<std::string> {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
    std::string first = error ? error->message : "no handler";
    // This also sets error back to null, which GLib requires before the same variable is passed to
    // the spawn call.
    g_clear_error(&error);
    const gchar* argv[] = {"xdg-open", url.c_str(), nullptr};
    // Success here means only that xdg-open started; its exit status is not seen. GLib reaps the
    // child itself, because G_SPAWN_DO_NOT_REAP_CHILD is not set.
    if (g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, &error))
      return std::nullopt;
    std::string second = error ? error->message : "could not start xdg-open";
    g_clear_error(&error);
    // Both reasons are kept, since the first one tells why the fallback was tried at all.
    return "Could not open " + url + ": " + first + "; " + second;
  };
}

std::shared_ptr<Plugin> plugin(Options options, Launcher launcher) {
  return std::make_shared<OpenerPlugin>(options, std::move(launcher));
}

}  // namespace ws::opener
