#pragma once
// Opener facility: opens URLs with the system's handler ("plugin:opener|open_url" {"url": ...}), and, when link
// interception is on, a page script that sends new-window and Ctrl/Shift clicks on web links there.
#include "window_shell/app.hpp"
#include "window_shell/plugin.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ws::opener {

inline constexpr const char* kPluginName = "opener";

// Launches the system's handler for one URL (an argument vector, never a shell line). Error text on failure.
using Launcher = std::function<std::optional<std::string>(const std::string& url)>;

// The platform launcher. Defined weak, so a test program can link its own in place of it.
Launcher system_launcher();

// Registered as managed state so other modules can open URLs.
class OpenerState {
 public:
  explicit OpenerState(Launcher launcher) : launcher_(std::move(launcher)) {}
  std::optional<std::string> open_url(const std::string& url) const { return launcher_(url); }

 private:
  Launcher launcher_;
};

struct Options {
  bool intercept_links = false;
};

// The script injected into local-origin pages when link interception is on.
std::string link_interception_script(const ShellNames& names);

std::shared_ptr<Plugin> plugin(Options options, Launcher launcher = {});

}  // namespace ws::opener
