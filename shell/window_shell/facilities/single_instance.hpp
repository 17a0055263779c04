#pragma once
// Single-instance facility. The first process holds an exclusive lock file and listens on a Unix-domain socket in a
// per-user runtime folder; a later launch fails the lock, hands its argument vector and working folder over that
// socket and exits 0 before opening a display. The running instance hands each launch to its callback on the main
// loop, one at a time in arrival order.
#include "window_shell/app.hpp"
#include "window_shell/result.hpp"
#include "window_shell/plugin.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws::single_instance {

inline constexpr const char* kPluginName = "single-instance";
inline constexpr std::size_t kMaxMessageBytes = 1 << 20;
inline constexpr std::size_t kMaxArgs = 4096;

using Callback = std::function<void(AppHandle&, const std::vector<std::string>& argv, const std::string& cwd)>;

struct Launch {
  std::vector<std::string> argv;
  std::string cwd;
  bool operator==(const Launch&) const = default;
};

// Length-prefixed binary form (arguments need not be UTF-8). decode refuses anything malformed or over the bounds.
std::string encode(const Launch& launch);
std::optional<Launch> decode(std::string_view bytes);

// $XDG_RUNTIME_DIR when set, else /tmp/<name>-<uid> (created 0700). The folder must be a real directory (not a
// symlink) owned by us and closed to group and others.
Result<std::filesystem::path> runtime_dir(std::string_view name);

// The running instance's side: the lock and the listening socket, served on the default GLib main context.
class Listener {
 public:
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  // Starts accepting; each complete launch from a peer of our uid goes to `on_launch`, in connection order.
  void serve(std::function<void(Launch)> on_launch);
  const std::filesystem::path& socket_path() const;

  struct Impl;  // opaque

 private:
  friend struct Starter;
  explicit Listener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

struct Outcome {
  enum class Kind { Primary, HandedOff, Failed } kind = Kind::Failed;
  std::unique_ptr<Listener> listener;  // Primary only
  std::string error;                   // Failed only
};

// Becomes the primary (lock + socket `<name>.lock` / `<name>.sock` in `dir`), or hands `launch` to the one that
// holds the lock and waits for its acknowledgement. While the holder is still starting, connects are retried until
// `timeout`.
Outcome start(const std::filesystem::path& dir, std::string_view name, const Launch& launch,
              std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The facility: at setup, a second launch exits the process with code 0 after handing over; `exit_fn` is how.
std::shared_ptr<Plugin> plugin(Callback callback, std::function<void(int)> exit_fn = {});

}  // namespace ws::single_instance
