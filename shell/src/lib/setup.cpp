/*
 * Runs the setup hook as a list of replaceable steps and decides how the main window first
 * appears. The saved-state file is read at two points: the guard, started as a plugin ahead of the
 * window-state facility, deletes it when "main" was left maximized or fullscreen, and
 * place_main_window reads it again later. With the file gone, "main" counts as unsaved and is
 * maximized afresh.
 */
#include "setup.hpp"

#include "app_lib.hpp"
#include "desktop_notification/desktop_notification.hpp"
#include "local_file/local_file.hpp"
#include "menu/menu.hpp"
#include "upload_session/upload_session.hpp"
#include "window_shell/core.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

namespace app_lib {
namespace {

namespace wst = ws::window_state;

// Nothing when there is no configuration folder; both callers then carry on as if no state was
// saved.
std::optional<std::filesystem::path> state_file(ws::AppHandle& app) {
  auto dir = wst::app_config_dir(app.context().identifier);
  if (!dir) return std::nullopt;
  return *dir / wst::kDefaultFilename;
}

// Steps 5 and 6: the application menu, then installed as the menu of every window without one of its own.
std::optional<std::string> build_and_set_app_menu(ws::AppHandle& app) {
  auto menu = app_lib::build_app_menu(app);
  if (!menu) return menu.error();
  return app_lib::set_app_menu(app, menu.value());
}

void record_launch_files(ws::AppHandle& app) {
  // An unreadable working folder only leaves relative paths as given.
  auto paths = local_file::paths_from_launch_args(launch_args(), launch_cwd());
  // This ends the process if LocalFileState is not managed, so run() registers it before setup.
  local_file::record_opened_local_file(app, paths);
}

}  // namespace

std::optional<wst::SavedWindowState> read_saved_main_window_state(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  auto states = wst::parse_state_file(text.str());
  if (!states) return std::nullopt;
  auto it = states->find("main");
  if (it == states->end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> guard_window_state_file(ws::AppHandle& app) {
  auto file = state_file(app);
  if (!file) return std::nullopt;
  auto main = read_saved_main_window_state(*file);
  if (main && (main->maximized || main->fullscreen)) {
    // Every window's entry goes with it; a failed delete only means the state is restored once more.
    std::error_code ec;
    std::filesystem::remove(*file, ec);
  }
  // No path here returns an error, so a missing or unreadable file cannot stop start-up.
  return std::nullopt;
}

std::shared_ptr<ws::Plugin> window_state_guard_plugin() {
  return ws::hook_plugin("window-state-guard", guard_window_state_file);
}

std::optional<std::string> place_main_window(ws::AppHandle& app) {
  auto window = app.window("main");
  if (!window) return std::nullopt;
  bool has_saved_state = false;
  if (auto file = state_file(app)) {
    auto main = read_saved_main_window_state(*file);
    // An entry equal to neutral() counts as unsaved, so the window is maximized below just as when
    // the file has no "main".
    has_saved_state = main && !(*main == wst::SavedWindowState::neutral());
  }
  auto facility = app.state<wst::WindowStateHandle>();
  if (!facility) return std::string("the window-state facility is not registered");
  if (auto e = facility->restore(*window, kWindowStateFlags)) return e;
  if (!has_saved_state) {
    if (auto e = window->maximize()) return e;
  }
  // The restore flags leave out visibility, so the window has to be shown explicitly, after its
  // size and position are settled.
  if (auto e = window->show()) return e;
  if (auto e = window->set_focus()) return e;
  return std::nullopt;
}

SetupSteps default_setup_steps() {
  SetupSteps steps;
  steps.init_desktop_notifications = desktop_notification::init_desktop_notifications;
  steps.manage_upload_session_state = upload_session::manage_upload_session_state;
  steps.record_launch_files = record_launch_files;
  steps.place_main_window = place_main_window;
  steps.build_and_set_app_menu = build_and_set_app_menu;
  return steps;
}

// All five functions must be set: calling an empty std::function throws std::bad_function_call.
std::optional<std::string> run_setup_steps(ws::AppHandle& app, const SetupSteps& steps) {
  if (auto e = steps.init_desktop_notifications(app)) return e;
  if (auto e = steps.manage_upload_session_state(app)) return e;
  // Recorded before the window is shown, so a file named at launch is already current by then.
  steps.record_launch_files(app);
  if (auto e = steps.place_main_window(app)) return e;
  if (auto e = steps.build_and_set_app_menu(app)) return e;
  return std::nullopt;
}

std::optional<std::string> setup_app(ws::AppHandle& app) { return run_setup_steps(app, default_setup_steps()); }

}  // namespace app_lib
