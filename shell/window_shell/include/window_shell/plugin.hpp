#pragma once
// Plugins (the window shell's facilities and the shell's own "window-state-guard") and the builder that assembles
// the app. Plugins are initialised in registration order during build; each one's setup runs then.
#include "window_shell/app.hpp"
#include "window_shell/context.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ws {

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string name() const = 0;
  // At build, in registration order. An error text stops the build.
  virtual std::optional<std::string> setup(AppHandle& app, const AppContext& context) { return std::nullopt; }
  // A plugin command "plugin:<name>|<command>", after the capability check passed. Return false when unknown.
  virtual bool handle_command(AppHandle& app, const std::string& command, CommandCall& call) { return false; }
  // Main thread, right after a window and its web view exist (before it is shown).
  virtual void on_window_created(AppHandle& app, Window& window) {}
  // Main thread, on window move/resize/state change and just before the loop ends.
  virtual void on_window_event(AppHandle& app, Window& window, std::string_view event) {}
  virtual void on_exit(AppHandle& app) {}
  // Script sources injected at document start into every local-origin page; names come from the context.
  virtual std::vector<std::string> init_scripts(const AppContext& context) const { return {}; }
};

using InvokeHandler = std::function<bool(AppHandle&, CommandCall&)>;
using SetupHook = std::function<std::optional<std::string>(AppHandle&)>;
using MenuEventListener = std::function<void(AppHandle&, const std::string& item_id)>;

}  // namespace ws
