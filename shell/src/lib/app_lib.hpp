#pragma once
// The shell's own entry points, each defined by its module.
#include "window_shell/app.hpp"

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

// setup.cpp: the setup hook, on the event-loop thread after the main window exists (hidden).
std::optional<std::string> setup_app(ws::AppHandle& app);

// commands.cpp: the command registry of the eight shell commands. True when it took the call.
bool invoke_handler(ws::AppHandle& app, ws::CommandCall& call);

// second_instance.cpp: a second launch's arguments (argv[0] first) and working folder, on the main thread.
void on_second_instance(ws::AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd);

// menu module: a menu item was chosen.
void handle_menu_event(ws::AppHandle& app, const std::string& item_id);

}  // namespace app_lib
