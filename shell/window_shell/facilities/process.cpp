#include "process.hpp"

#include "window_state.hpp"

#include "window_shell/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ws::process {
namespace {

constexpr const char* kTarget = "window_shell::process";

class ProcessPlugin : public Plugin {
 public:
  std::string name() const override { return kPluginName; }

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
    if (auto e = state->save(app)) WS_LOG(Warn, kTarget, "Could not save the window state before restart: {}", *e);
  }
  auto args = process_args();
  if (args.empty()) return std::string("could not read the program's arguments");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The program's file on disk: after an update replaced it, that is the new version.
  std::string exe(PATH_MAX, '\0');
  ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return std::string("could not find the program: ") + std::strerror(errno);
  exe.resize(static_cast<std::size_t>(n));
  const std::string deleted = " (deleted)";
  if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
    exe.resize(exe.size() - deleted.size());
  ::execv(exe.c_str(), argv.data());
  return std::string("could not restart the program: ") + std::strerror(errno);
}

std::shared_ptr<Plugin> plugin() { return std::make_shared<ProcessPlugin>(); }

}  // namespace ws::process
