#pragma once
// Deep-link facility: links of the configured schemes that the program was started with or that a second launch
// hands over. The web client reads the current links with "plugin:deep-link|get_current" and hears new ones on
// "deep-link://new-url" (an array of one URL string).
#include "window_shell/app.hpp"
#include "window_shell/plugin.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ws::deep_link {

inline constexpr const char* kPluginName = "deep-link";
inline constexpr const char* kNewUrlEvent = "deep-link://new-url";

// The schemes of {"desktop": {"schemes": [...]}} under the context's plugin settings "deep-link".
std::vector<std::string> schemes_from_config(const Json& plugins);

class DeepLinkState {
 public:
  explicit DeepLinkState(std::vector<std::string> schemes);

  // The link in `argv` (argv[0] first): exactly one argument after the program path that parses as a URL of a
  // configured scheme; nullopt otherwise.
  std::optional<std::string> link_from_args(const std::vector<std::string>& argv) const;
  // Applies the rule to a launch's arguments: on a link, the current links become [link] and, when `emitter` is
  // given, "deep-link://new-url" is emitted with them (an emit failure is dropped). True when a link was taken.
  bool forward_cli_arguments(EventEmitter* emitter, const std::vector<std::string>& argv);
  // The current links, or nullopt when there are none.
  std::optional<std::vector<std::string>> get_current() const;
  const std::vector<std::string>& schemes() const { return schemes_; }

 private:
  std::vector<std::string> schemes_;
  mutable std::mutex mu_;
  std::optional<std::vector<std::string>> current_;
};

// The facility. At setup it registers DeepLinkState (schemes from the context) and applies the rule to the
// program's own launch arguments, without an event.
std::shared_ptr<Plugin> plugin(std::function<std::vector<std::string>()> launch_args = {});

}  // namespace ws::deep_link
