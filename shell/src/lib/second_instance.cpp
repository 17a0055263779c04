/*
 * Handles a later launch handed to the running program: its arguments go to the deep-link state,
 * when there is one, then to the local-file record, and last the main window is brought forward.
 */
#include "app_lib.hpp"

#include "deep_link.hpp"
#include "local_file/local_file.hpp"

#include "window_shell/log.hpp"

namespace app_lib {

void on_second_instance(ws::AppHandle& app, const std::vector<std::string>& argv, const std::string& cwd) {
  if (auto deep_link = app.state<ws::deep_link::DeepLinkState>()) deep_link->forward_cli_arguments(&app, argv);
  // Relative paths resolve against the second launch's folder, not this process's own.
  local_file::record_opened_local_file(app, local_file::paths_from_second_instance_args(argv, cwd));
  restore_main_window(app);
}

void restore_main_window(ws::AppHandle& app) {
  auto window = app.window("main");
  if (!window) return;
  // Each operation is tried whatever became of the one before.
  if (auto e = window->unminimize()) WS_LOG(Warn, "app_lib", "Could not restore the main window: {}", *e);
  if (auto e = window->show()) WS_LOG(Warn, "app_lib", "Could not show the main window: {}", *e);
  if (auto e = window->set_focus()) WS_LOG(Warn, "app_lib", "Could not focus the main window: {}", *e);
}

}  // namespace app_lib
