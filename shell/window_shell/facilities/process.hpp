#pragma once
// Process facility: "plugin:process|restart" re-executes the program with its original arguments after saving the
// window state; "plugin:process|exit" ends it with a code (the grants refuse exit to the page).
#include "window_shell/app.hpp"
#include "window_shell/plugin.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ws::process {

inline constexpr const char* kPluginName = "process";

// This process's argument vector as it was launched (argv[0] first), read from the system.
std::vector<std::string> process_args();
// The working folder, or an empty text when it cannot be read.
std::string current_dir();

// Saves the window state, then replaces this process with a fresh start of the same program and arguments. Returns
// only on failure, with the error text. Every descriptor the shell opens is close-on-exec, so the single-instance
// lock is free for the new image.
std::optional<std::string> restart(AppHandle& app);

std::shared_ptr<Plugin> plugin();

}  // namespace ws::process
