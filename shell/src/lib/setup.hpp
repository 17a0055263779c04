#pragma once
// The setup hook's parts, so tests can run them one by one or swap a step.
#include "window_shell/app.hpp"

#include "window_state.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace app_lib {

// SIZE | POSITION | MAXIMIZED | FULLSCREEN: visibility and decorations are never restored from the file.
inline constexpr unsigned kWindowStateFlags = ws::window_state::SIZE | ws::window_state::POSITION |
                                              ws::window_state::MAXIMIZED | ws::window_state::FULLSCREEN;
static_assert(kWindowStateFlags == 39);

// The "main" entry of the state file, or nothing when the file cannot be read, does not parse or has no "main".
std::optional<ws::window_state::SavedWindowState> read_saved_main_window_state(const std::filesystem::path& file);

// The steps of setup_app in their order; the first error ends setup and later steps do not run.
struct SetupSteps {
  std::function<std::optional<std::string>(ws::AppHandle&)> init_desktop_notifications;
  std::function<std::optional<std::string>(ws::AppHandle&)> manage_upload_session_state;
  std::function<void(ws::AppHandle&)> record_launch_files;  // never fails
  std::function<std::optional<std::string>(ws::AppHandle&)> place_main_window;
  std::function<std::optional<std::string>(ws::AppHandle&)> build_and_set_app_menu;
};

SetupSteps default_setup_steps();
std::optional<std::string> run_setup_steps(ws::AppHandle& app, const SetupSteps& steps);

// Step 4: restore "main" from the window-state facility with flags 39, maximize it when it has no saved state, then
// show and focus it. No "main" window is not an error.
std::optional<std::string> place_main_window(ws::AppHandle& app);

}  // namespace app_lib
