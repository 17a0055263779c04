#pragma once
// The platform-neutral heart of the window shell: the builder that `run` fills, and the assembled app core that
// a backend (GTK, or a test's fake) drives: plugin start-up, the setup hook, menu events and command dispatch with
// the capability grants.
#include "window_shell/app.hpp"
#include "window_shell/context.hpp"
#include "window_shell/ipc.hpp"
#include "window_shell/plugin.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace ws {

// The origin ("scheme://host[:port]") of a URL, lower-cased scheme and host; empty when it has none.
std::string origin_of(std::string_view url);
// The local origin the page is served from: the context's scheme and asset host (ShellNames).
bool is_local_origin(const AppContext& context, std::string_view origin);
// The origins whose pages are the app's own: the local origin, and in development builds the development server.
bool is_app_origin(const AppContext& context, std::string_view origin);

// Everything `run` registers before the build.
struct AppSpec {
  std::unique_ptr<StateRegistry> states = std::make_unique<StateRegistry>();
  std::vector<std::shared_ptr<Plugin>> plugins;
  InvokeHandler invoke_handler;
  SetupHook setup;
  std::vector<MenuEventListener> menu_listeners;
  // Registration problems found while assembling the app (a state type managed twice); they fail the build.
  std::vector<std::string> errors;
};

class Builder {
 public:
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    if (!spec_.states->manage<T>(std::move(value)))
      spec_.errors.push_back(std::string("state of type ") + typeid(T).name() + " is already managed");
    return *this;
  }
  Builder& plugin(std::shared_ptr<Plugin> plugin);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  Builder& on_menu_event(MenuEventListener listener);
  AppSpec take() { return std::move(spec_); }

 private:
  AppSpec spec_;
};

// A plugin built from a name and a setup hook only (the shell's own "window-state-guard" is one).
std::shared_ptr<Plugin> hook_plugin(std::string name, std::function<std::optional<std::string>(AppHandle&)> hook);

class AppCore {
 public:
  AppCore(AppSpec spec, AppContext context);

  StateRegistry& states() { return *spec_.states; }
  const AppContext& context() const { return context_; }
  const std::vector<std::shared_ptr<Plugin>>& plugins() const { return spec_.plugins; }

  // Fails on a registration error, else initialises every plugin in registration order; the first plugin error
  // stops the build. `app` is the backend's handle over this core.
  std::optional<std::string> build(AppHandle& app);
  // The setup hook, once, on the main thread after the windows exist. Its error text, if any.
  std::optional<std::string> run_setup(AppHandle& app);
  void menu_event(AppHandle& app, const std::string& item_id);
  // Answers one command call exactly once: origin check, plugin commands through the grants, then the invoke
  // handler, then "not found".
  void dispatch(AppHandle& app, CommandCall& call);

 private:
  void dispatch_plugin(AppHandle& app, CommandCall& call);
  AppSpec spec_;
  AppContext context_;
  bool built_ = false;
};

// Capability grants (AppContext::capabilities, AppContext::scopes).
struct GrantRequest {
  std::string command;  // "plugin:<owner>|<command>"
  std::string window_label;
  std::string origin;
  const Json* args = nullptr;  // for scoped commands (the opener's URL)
};
bool grant_allows(const AppContext& context, const GrantRequest& request);
// Glob over a whole text: '*' any run, '?' one character.
bool glob_match(std::string_view pattern, std::string_view text);

// Error texts of the dispatcher.
std::string error_origin_refused(std::string_view origin);
std::string error_not_allowed(std::string_view command);
std::string error_not_supported(std::string_view command);

}  // namespace ws
