// Start-up: `run` assembles the window shell in its fixed order, builds the application context on a thread of
// its own, then builds the shell and runs its event loop for the rest of the program's life.
#include "app_lib.hpp"

#include "context/context.hpp"
#include "local_file/local_file.hpp"
#include "window_shell/assets.hpp"
#include "window_shell/core.hpp"
#include "window_shell/gtk_app.hpp"

#include "menu/menu.hpp"

#include "clipboard.hpp"
#include "deep_link.hpp"
#include "opener.hpp"
#include "process.hpp"
#include "single_instance.hpp"
#include "updater.hpp"
#include "window_state.hpp"

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace app_lib {

namespace {

std::vector<std::string> g_launch_args;
std::string g_launch_cwd;

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;
// pthread names are at most 15 characters; this is the readable prefix of the context thread's name.
constexpr const char* kContextThreadName = "ctx-creation";

struct ContextJob {
  std::function<ws::AppContext()> build;
  std::optional<ws::AppContext> result;
  std::string failure;
};

void* context_thread_main(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  pthread_setname_np(pthread_self(), kContextThreadName);
  try {
    job->result = job->build();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown exception";
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& launch_args() { return g_launch_args; }
const std::string& launch_cwd() { return g_launch_cwd; }

int build_context_on_thread(std::function<ws::AppContext()> build, ws::AppContext& out) {
  ContextJob job{std::move(build), std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, context_thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    return 1;
  }
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::string line = job.failure;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "the generated application context panicked during creation: %s\n", line.c_str());
    return 101;
  }
  out = std::move(*job.result);
  return 0;
}

int run() {
  // The order below is the start-up order; plugins start in it.
  ws::Builder builder;
  // No local file yet.
  builder.manage(std::make_shared<local_file::LocalFileState>());
  // The facilities, in this order: the window-state guard must start before the window-state facility.
  builder.plugin(ws::single_instance::plugin(on_second_instance));
  builder.plugin(window_state_guard_plugin());
  builder.plugin(ws::window_state::Builder()
                     .with_state_flags(ws::window_state::SIZE | ws::window_state::POSITION |
                                       ws::window_state::MAXIMIZED | ws::window_state::FULLSCREEN)
                     .skip_initial_state("main")
                     .build());
  // Default options: the endpoint and key come from the context's "updater" settings.
  builder.plugin(ws::updater::plugin());
  builder.plugin(ws::process::plugin());
  builder.plugin(ws::opener::plugin(ws::opener::Options{.intercept_links = true}));
  builder.plugin(ws::deep_link::plugin([] { return launch_args(); }));
  builder.plugin(ws::clipboard::plugin());
  // Zoom at 1.0.
  builder.manage(std::make_shared<ZoomState>());
  // The shell's callbacks.
  builder.invoke_handler(invoke_handler);
  builder.setup(setup_app);
  builder.on_menu_event(handle_menu_event);

  // The context, on its own thread with an 8 MiB stack; nothing else runs meanwhile.
  ws::AppContext context;
  if (int code = build_context_on_thread([] { return context::build_app_context(&ws::embedded_assets()); }, context))
    return code;

  // Build (plugins start in order) and run the loop.
  ws::gtk::RunOptions options;
  options.automation = std::find(g_launch_args.begin(), g_launch_args.end(), "--automation") != g_launch_args.end();
  return ws::gtk::run_app(builder.take(), std::move(context), options);
}

int main_inner() { return run(); }

int program_entry(int argc, char** argv) {
  // A fixed threshold: glibc's own rises after the first large free, and the multi-MB buffers of decompressed assets
  // and file chunks would then stay on the heap after use instead of going back to the system.
  mallopt(M_MMAP_THRESHOLD, 512 * 1024);
  g_launch_args.assign(argv, argv + argc);
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  g_launch_cwd = ec ? std::string() : cwd.string();
  return main_inner();
}

}  // namespace app_lib
