#pragma once
// Window-state facility: remembers each window's size, position and maximized/fullscreen state in
// ".window-state.json" in the app's configuration folder, and restores them on request.
#include "window_shell/app.hpp"
#include "window_shell/plugin.hpp"
#include "window_shell/result.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ws::window_state {

enum Flags : unsigned {
  SIZE = 1,
  POSITION = 2,
  MAXIMIZED = 4,
  VISIBLE = 8,
  DECORATIONS = 16,
  FULLSCREEN = 32,
  ALL = 63,
};

inline constexpr const char* kDefaultFilename = ".window-state.json";
inline constexpr const char* kPluginName = "window-state";

struct SavedWindowState {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const SavedWindowState&) const = default;
  // All numbers 0, not maximized, visible, decorated, not fullscreen: counts as no saved state.
  static SavedWindowState neutral() { return {}; }
};

using StateMap = std::map<std::string, SavedWindowState>;

// Strict reader of the whole file: an object of window label -> entry. Each entry is an object with exactly the ten
// keys (unknown keys ignored; a missing or repeated key, a wrong type or an out-of-range number is an error) or an
// array of the ten values in declaration order. One bad entry makes the whole file unreadable (the error says why).
Result<StateMap> parse_state_file(std::string_view text);
std::string serialize_state_file(const StateMap& states);

// A monitor's rectangle in the display's coordinates.
struct MonitorRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The monitors of the default display; empty without one.
std::vector<MonitorRect> display_monitors();
// Whether a saved size may be applied: neither side zero, each within the extent the monitors span together. With
// no monitor to judge by, any size the window system can take (up to INT_MAX) passes.
bool size_fits_monitors(std::uint32_t width, std::uint32_t height, const std::vector<MonitorRect>& monitors);

// The app's configuration folder: $XDG_CONFIG_HOME/<identifier> (when absolute), else ~/.config/<identifier>. The
// variables are read once per process (GLib's rule).
std::optional<std::filesystem::path> app_config_dir(std::string_view identifier);

// Temporary file in the same folder, fsync, rename over the target, fsync the folder. Creates missing folders.
std::optional<std::string> write_file_atomically(const std::filesystem::path& path, std::string_view contents);

struct Options {
  unsigned flags = ALL;
  std::set<std::string> skip_initial;  // not restored when created; restored on request only
  std::set<std::string> denylist;      // neither restored nor saved
  std::string filename = kDefaultFilename;
};

// The facility's handle, registered as managed state.
class WindowStateHandle {
 public:
  WindowStateHandle(Options options, std::optional<std::filesystem::path> file);

  // Applies the cached entry of this window under `flags`; a zero size is never applied. Starts tracking the window.
  std::optional<std::string> restore(Window& window, unsigned flags);
  // Records the window's current state in the cache (only for tracked windows not in the deny set).
  void track_event(Window& window);
  // Refreshes every tracked window that still exists and writes the file now, on the calling thread (at exit and
  // before a restart, where the write must be done before the program goes).
  std::optional<std::string> save(AppHandle& app);
  // Writes the cache as it is, now.
  std::optional<std::string> flush();

  // The cache as serialised now, numbered: a later snapshot always has a higher number. Null without a file.
  struct Snapshot {
    std::uint64_t generation = 0;
    std::string text;
  };
  std::optional<Snapshot> snapshot();
  // Writes a snapshot unless a later one is already on disk, so writes finishing out of order never bring back an
  // older state. Any thread; writes run one at a time.
  std::optional<std::string> write(const Snapshot& snapshot);

  bool tracking(const std::string& label) const;
  void start_tracking(const std::string& label);
  std::optional<SavedWindowState> cached(const std::string& label) const;
  const std::optional<std::filesystem::path>& file() const { return file_; }
  const Options& options() const { return options_; }

 private:
  void load();
  void capture(Window& window, SavedWindowState& entry) const;

  Options options_;
  std::optional<std::filesystem::path> file_;
  mutable std::mutex mu_;
  StateMap cache_;
  std::set<std::string> tracked_;
  std::uint64_t generation_ = 0;  // under mu_
  std::mutex write_mu_;
  std::uint64_t written_ = 0;  // under write_mu_: the generation on disk
};

class Builder {
 public:
  Builder& with_state_flags(unsigned flags) { options_.flags = flags; return *this; }
  Builder& skip_initial_state(std::string label) { options_.skip_initial.insert(std::move(label)); return *this; }
  Builder& with_denylist(std::set<std::string> labels) { options_.denylist = std::move(labels); return *this; }
  Builder& with_filename(std::string name) { options_.filename = std::move(name); return *this; }
  const Options& options() const { return options_; }
  std::shared_ptr<Plugin> build() const;

 private:
  Options options_;
};

}  // namespace ws::window_state
