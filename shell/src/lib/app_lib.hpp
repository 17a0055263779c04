#pragma once
// The shell's own entry points, each defined by its module.
#include "window_shell/app.hpp"
#include "window_shell/plugin.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_lib {

// run.cpp: the whole start-up; returns only when the program ends (its exit code).
int run();
int main_inner();
int program_entry(int argc, char** argv);
// The program's own argument vector (argv[0] first) and working folder at launch.
const std::vector<std::string>& launch_args();
const std::string& launch_cwd();
// Runs `build` on a new thread with an 8 MiB stack and joins it. 0 with `out` filled; otherwise the exit code
// (1 when the thread cannot be created, 101 when `build` threw), with one line on stderr.
int build_context_on_thread(std::function<ws::AppContext()> build, ws::AppContext& out);

// setup.cpp: the setup hook, on the event-loop thread after the main window exists (hidden).
std::optional<std::string> setup_app(ws::AppHandle& app);
// setup.cpp: the shell's own plugin "window-state-guard", whose setup hook is guard_window_state_file: it deletes
// ".window-state.json" when "main" was last left maximized or fullscreen. Always succeeds.
std::shared_ptr<ws::Plugin> window_state_guard_plugin();
std::optional<std::string> guard_window_state_file(ws::AppHandle& app);

// commands.cpp: the command registry of the eight shell commands. True when it took the call.
bool invoke_handler(ws::AppHandle& app, ws::CommandCall& call);

// second_instance.cpp: a second launch's arguments (argv[0] first) and working folder, on the main thread.
void on_second_instance(ws::AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd);
// Unminimizes, shows and focuses "main"; each failure is logged at Warn and the next operation still runs.
void restore_main_window(ws::AppHandle& app);

// menu module: a menu item was chosen.
void handle_menu_event(ws::AppHandle& app, const std::string& item_id);

}  // namespace app_lib
