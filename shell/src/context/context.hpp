#pragma once
// The application context, generated at build time from shell/config (product, window, plugins, grants).
#include "window_shell/context.hpp"

namespace app_lib::context {

// Builds the record once per run; the embedded asset table travels with it.
ws::AppContext build_app_context(const ws::AssetTable* assets);

}  // namespace app_lib::context
