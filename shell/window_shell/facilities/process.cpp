/*
 * Restarts or ends the program on command, and reads the process's own arguments and working
 * folder. A restart uses exec, which keeps the process id, so children of the earlier image are
 * still children of the new one; setup looks them up in /proc and has the main loop reap them. The
 * restart function comes back only on failure, so its command can only reject, while exit answers
 * its caller before it ends the program.
 */
#include "process.hpp"

#include "window_state.hpp"

#include "window_shell/log.hpp"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ws::process {
namespace {

constexpr const char* kTarget = "window_shell::process";

// Children this image did not start: after a restart, the previous image's helper processes. Nobody else waits
// for them, so they would stay as zombies until the program ends.
std::vector<pid_t> inherited_children() {
  std::vector<pid_t> out;
  const pid_t self = ::getpid();
  GDir* dir = g_dir_open("/proc", 0, nullptr);
  if (!dir) return out;
  while (const char* name = g_dir_read_name(dir)) {
    if (!g_ascii_isdigit(name[0])) continue;
    // The stat line reads "pid (name) state ppid ...", and the name may itself hold spaces and
    // parentheses, so parsing starts behind the last ')'. "812 (a) b) S 640" gives state S and
    // parent 640.
    std::ifstream in(std::string("/proc/") + name + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto paren = stat.rfind(')');
    // A process that ended since the folder was listed leaves an empty text and is skipped here.
    if (paren == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(stat.c_str() + paren + 1, " %c %ld", &state, &ppid) == 2 && ppid == self)
      out.push_back(static_cast<pid_t>(std::atol(name)));
  }
  g_dir_close(dir);
  return out;
}

class ProcessPlugin : public Plugin {
 public:
  std::string name() const override { return kPluginName; }

  // Runs before this image starts any process of its own, so every child found here is inherited.
  std::optional<std::string> setup(AppHandle& app, const AppContext& context) override {
    for (pid_t pid : inherited_children())
      g_child_watch_add(pid, [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
    return std::nullopt;
  }

  bool handle_command(AppHandle& app, const std::string& command, CommandCall& call) override {
    auto bar = command.rfind('|');
    const std::string name = bar == std::string::npos ? command : command.substr(bar + 1);
    if (name == "restart") {
      // Returns only when the new image could not be started.
      auto error = restart(app);
      call.resolver.reject(error.value_or("restart failed"));
      return true;
    }
    if (name == "exit") {
      int code = 0;
      if (const auto* args = std::get_if<Json>(&call.body); args && args->is_object() && args->contains("code")) {
        const auto& c = (*args)["code"];
        // The value is compared as 64 bits before the cast, so 2147483648 is refused instead of
        // wrapping to a negative code. A string or 3.0 is refused as well, and a call without a
        // code exits with 0.
        if (!c.is_number_integer() || c.get<std::int64_t>() < INT_MIN || c.get<std::int64_t>() > INT_MAX) {
          call.resolver.reject(error_invalid_args(call.command, "code", "expected a 32-bit integer"));
          return true;
        }
        code = static_cast<int>(c.get<std::int64_t>());
      }
      call.resolver.resolve_value(Json(nullptr));
      app.exit(code);
      return true;
    }
    return false;
  }
};

}  // namespace

std::vector<std::string> process_args() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  // Each argument ends with a zero byte, so "app\0\0--x\0" gives "app", "" and "--x": empty
  // arguments are kept, and the final zero adds no extra one.
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string current_dir() {
  std::string buf(PATH_MAX, '\0');
  if (!::getcwd(buf.data(), buf.size())) return {};
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

std::optional<std::string> restart(AppHandle& app) {
  if (auto state = app.state<window_state::WindowStateHandle>()) {
    // A failed save is only logged; the restart goes on without it.
    if (auto e = state->save(app)) WS_LOG(Warn, kTarget, "Could not save the window state before restart: {}", *e);
  }
  auto args = process_args();
  if (args.empty()) return std::string("could not read the program's arguments");
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay alive and unchanged until the
  // exec.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The program's file on disk: after an update replaced it, that is the new version.
  std::string exe(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return std::string("could not find the program: ") + std::strerror(errno);
  // readlink writes no terminating zero, so its return value alone gives the length.
  exe.resize(static_cast<std::size_t>(n));
  // Linux adds this suffix to the link's target once the running file was unlinked: "/opt/app
  // (deleted)" becomes "/opt/app", where a replacement would be.
  const std::string deleted = " (deleted)";
  if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
    exe.resize(exe.size() - deleted.size());
  ::execv(exe.c_str(), argv.data());
  return std::string("could not restart the program: ") + std::strerror(errno);
}

std::shared_ptr<Plugin> plugin() { return std::make_shared<ProcessPlugin>(); }

}  // namespace ws::process
