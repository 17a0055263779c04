#pragma once
// Entry of the GTK backend: builds the app from what `run` registered and runs its event loop.
#include "window_shell/core.hpp"

namespace ws::gtk {

struct RunOptions {
  // Started by WebKitWebDriver ("--automation"): the web view accepts an automation session.
  bool automation = false;
};

// Builds (plugins start in registration order), opens the display, creates the windows of the context when the
// loop is ready, runs the setup hook, then runs the loop. Returns the program's exit code; a build failure or a
// setup error prints its message on stderr and returns non-zero.
int run_app(AppSpec spec, AppContext context, RunOptions options);

}  // namespace ws::gtk
