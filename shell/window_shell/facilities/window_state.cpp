/*
 * Keeps a map of window label to saved geometry and flags in memory and mirrors it to one JSON
 * file. The plugin creates a shared handle at setup, has it restore each window as it is created,
 * and on later window events lets the handle update the map and restarts a timer that ends in a
 * background write. At exit it refreshes the map and writes on the calling thread instead. The
 * map, the tracked labels and the snapshot counter are guarded by one mutex and the file by a
 * second, so a slow disk does not block map access. Numbered snapshots settle which of two writes
 * is the newer.
 */
#include "window_state.hpp"

#include "window_shell/log.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace ws::window_state {
namespace {

constexpr const char* kTarget = "window_shell::window_state";

// Declaration order; the array form lists the values in this order.
constexpr std::array<const char*, 10> kKeys = {"width", "height", "x", "y", "prev_x", "prev_y",
                                               "maximized", "visible", "decorated", "fullscreen"};

// Accepts whole numbers that fit T and leaves `out` untouched otherwise. For a 32-bit unsigned
// width, 4294967295 passes, 4294967296 fails the first range check and -1 fails the second.
template <class T>
bool read_int(const Json& v, T& out) {
  // Tested first because nlohmann also answers true to is_number_integer for unsigned values, and
  // one above the int64 range would not survive the signed read below.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(u);
    return true;
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
      return false;
    out = static_cast<T>(i);
    return true;
  }
  return false;  // floats (1.5, 1.0, 1e3), strings, null...
}

bool read_bool(const Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

// The case numbers are positions in kKeys, and both forms of an entry rely on that. A new or moved
// field has to change kKeys, this switch and the length given in the error of read_entry together.
bool read_field(std::size_t index, const Json& v, SavedWindowState& s) {
  switch (index) {
    case 0: return read_int(v, s.width);
    case 1: return read_int(v, s.height);
    case 2: return read_int(v, s.x);
    case 3: return read_int(v, s.y);
    case 4: return read_int(v, s.prev_x);
    case 5: return read_int(v, s.prev_y);
    case 6: return read_bool(v, s.maximized);
    case 7: return read_bool(v, s.visible);
    case 8: return read_bool(v, s.decorated);
    case 9: return read_bool(v, s.fullscreen);
  }
  return false;
}

std::optional<std::size_t> field_index(std::string_view key) {
  for (std::size_t i = 0; i < kKeys.size(); ++i)
    if (key == kKeys[i]) return i;
  return std::nullopt;  // unknown keys are skipped
}

// Turns one entry, array or object, into a state. On failure it returns nothing and puts the
// reason in `error`, which parse_state_file prefixes with the window label.
std::optional<SavedWindowState> read_entry(const Json& v, std::string& error) {
  SavedWindowState s;
  if (v.is_array()) {
    if (v.size() != kKeys.size()) {
      error = "invalid length " + std::to_string(v.size()) + ", expected struct SavedWindowState with 10 elements";
      return std::nullopt;
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i)
      if (!read_field(i, v[i], s)) {
        error = std::string("invalid value for \"") + kKeys[i] + "\"";
        return std::nullopt;
      }
    return s;
  }
  if (!v.is_object()) {
    error = "invalid type, expected struct SavedWindowState";
    return std::nullopt;
  }
  // Records which keys were present, because a default in `s` looks the same as a value read from
  // the file. An entry without "x" is thus an error and not a window at 0.
  std::array<bool, 10> seen{};
  for (auto it = v.begin(); it != v.end(); ++it) {
    auto index = field_index(it.key());
    if (!index) continue;
    seen[*index] = true;
    if (!read_field(*index, it.value(), s)) {
      error = "invalid value for \"" + it.key() + "\"";
      return std::nullopt;
    }
  }
  for (std::size_t i = 0; i < kKeys.size(); ++i)
    if (!seen[i]) {
      error = std::string("missing field \"") + kKeys[i] + "\"";
      return std::nullopt;
    }
  return s;
}

// Reads errno at the moment of the call, so callers that clean up first must put the saved value
// back before calling it.
std::optional<std::string> errno_text(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

// Writes everything or fails (short writes and EINTR retried).
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Drops what the kernel took and goes round again: if 10 bytes are offered and 4 accepted, the
    // next call offers the remaining 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A window whose rectangle touches no monitor would open out of reach; its position is not applied.
bool position_on_some_monitor(int x, int y, unsigned w, unsigned h, const std::vector<MonitorRect>& monitors) {
  if (monitors.empty()) return true;  // no display to judge by (unit tests): trust the entry
  // In 64 bits: a far-off position plus a size must not wrap round onto a monitor.
  const std::int64_t left = x, top = y, right = left + (w ? w : 1), bottom = top + (h ? h : 1);
  // Strict comparisons, so sharing an edge is not touching. On a monitor spanning x 0 to 1920, a
  // window at x 1919 overlaps by one pixel and passes, while one at 1920 does not. A zero side was
  // widened to 1 above so that it can overlap at all.
  for (const auto& r : monitors)
    if (left < std::int64_t{r.x} + r.width && right > r.x && top < std::int64_t{r.y} + r.height && bottom > r.y)
      return true;
  return false;
}

class WindowStatePlugin : public Plugin {
 public:
  explicit WindowStatePlugin(Options options) : options_(std::move(options)) {}
  // The timer callback holds a bare pointer to this object, so a pending one must not outlive it.
  ~WindowStatePlugin() override {
    if (timer_) g_source_remove(timer_);
  }

  std::string name() const override { return kPluginName; }

  // Without a configuration folder the handle is still created, with no file: states are then kept
  // in memory for this run, and only writing reports an error.
  std::optional<std::string> setup(AppHandle& app, const AppContext& context) override {
    app_ = &app;
    std::optional<std::filesystem::path> file;
    if (auto dir = app_config_dir(context.identifier)) file = *dir / options_.filename;
    handle_ = std::make_shared<WindowStateHandle>(options_, std::move(file));
    app.states().manage(handle_);
    return std::nullopt;
  }

  void on_window_created(AppHandle& app, Window& window) override {
    const auto label = window.label();
    // Returning before restore also leaves the label untracked, so a window in skip_initial is not
    // recorded until someone calls restore or start_tracking for it.
    if (options_.denylist.count(label) || options_.skip_initial.count(label)) return;
    if (auto e = handle_->restore(window, options_.flags))
      WS_LOG(Warn, kTarget, "Could not restore the state of window {}: {}", label, *e);
  }

  void on_window_event(AppHandle& app, Window& window, std::string_view event) override {
    // Untracked windows must not start the timer, or their events would cause writes of an
    // unchanged cache.
    if (!handle_->tracking(window.label())) return;
    handle_->track_event(window);
    schedule_write();
  }

  void on_exit(AppHandle& app) override {
    // The save below covers whatever the pending timer would have written. It runs on this thread
    // because queued pool tasks may be discarded when the application is torn down.
    if (timer_) {
      g_source_remove(timer_);
      timer_ = 0;
    }
    if (auto e = handle_->save(app)) WS_LOG(Warn, kTarget, "Could not save the window state: {}", *e);
  }

 private:
  // Moves and resizes arrive in bursts while the user drags; write once things settle, on the blocking pool so
  // the disk never holds up the main loop.
  void schedule_write() {
    // Each event replaces the previous timer, so the 400 ms count from the last one: events at 0,
    // 100 and 300 ms give a single write at 700 ms.
    if (timer_) g_source_remove(timer_);
    timer_ = g_timeout_add(
        400,
        [](gpointer self) -> gboolean {
          auto* p = static_cast<WindowStatePlugin*>(self);
          // Returning G_SOURCE_REMOVE destroys the source, so its id is forgotten first; otherwise
          // a later g_source_remove would be given an id that no longer exists.
          p->timer_ = 0;
          p->write_in_background();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void write_in_background() {
    // The text is produced here, on the calling thread, so the pool task needs only the finished
    // string and does not read the live cache.
    auto snapshot = handle_->snapshot();
    if (!snapshot) {
      WS_LOG(Warn, kTarget, "Could not save the window state: no configuration folder");
      return;
    }
    // The task owns a share of the handle and does not capture the plugin, so it can still finish
    // if the plugin is released meanwhile.
    app_->spawn_blocking([handle = handle_, snapshot = std::move(*snapshot)] {
      if (auto e = handle->write(snapshot)) WS_LOG(Warn, kTarget, "Could not save the window state: {}", *e);
    });
  }

  Options options_;
  AppHandle* app_ = nullptr;
  std::shared_ptr<WindowStateHandle> handle_;
  guint timer_ = 0;
};

}  // namespace

// Parses in one pass while watching for repeated keys, then checks the results in order: syntax,
// duplicates, top-level type, each entry. The states are returned only if all of that succeeds, so
// a caller never gets a partial map.
Result<StateMap> parse_state_file(std::string_view text) {
  std::string err;
  // nlohmann keeps the last of two equal keys; an entry's repeated key must fail instead, so watch the keys of
  // every object one level below the top while parsing.
  std::vector<std::vector<std::string>> open_objects;
  bool duplicate = false;
  std::string duplicate_key;
  Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
      case Json::parse_event_t::object_end: open_objects.pop_back(); break;
      case Json::parse_event_t::key:
        // The stack holds one key list per open object: depth 1 is the map of labels, depth 2 an
        // entry. A repeated window label is therefore not reported and the last one wins, while
        // {"main":{"x":1,"x":2}} is refused.
        if (open_objects.size() == 2) {
          auto key = parsed.get<std::string>();
          auto& keys = open_objects.back();
          for (const auto& k : keys)
            if (k == key) {
              duplicate = true;
              duplicate_key = key;
            }
          keys.push_back(std::move(key));
        }
        break;
      default: break;
    }
    // Returning true keeps the value; the callback only observes and must not filter, or the
    // document would lose parts.
    return true;
  };
  Json doc = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  // With exceptions turned off, a syntax error shows up as a discarded value, so this must come
  // before any other look at `doc`.
  if (doc.is_discarded()) return fail("not valid JSON");
  if (duplicate) return fail("duplicate field \"" + duplicate_key + "\"");
  if (!doc.is_object()) return fail("invalid type, expected a map of window labels");
  StateMap states;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    auto entry = read_entry(it.value(), err);
    if (!entry) return fail(it.key() + ": " + err);
    states[it.key()] = *entry;
  }
  return states;
}

std::string serialize_state_file(const StateMap& states) {
  // The ordered type keeps insertion order, which gives the file the same key order as kKeys.
  // Labels come out sorted, since StateMap is a std::map.
  OrderedJson doc = OrderedJson::object();
  for (const auto& [label, s] : states) {
    OrderedJson e = OrderedJson::object();
    e["width"] = s.width;
    e["height"] = s.height;
    e["x"] = s.x;
    e["y"] = s.y;
    e["prev_x"] = s.prev_x;
    e["prev_y"] = s.prev_y;
    e["maximized"] = s.maximized;
    e["visible"] = s.visible;
    e["decorated"] = s.decorated;
    e["fullscreen"] = s.fullscreen;
    doc[label] = std::move(e);
  }
  return doc.dump();
}

std::vector<MonitorRect> display_monitors() {
  std::vector<MonitorRect> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle r;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
    out.push_back({r.x, r.y, r.width, r.height});
  }
  return out;
}

bool size_fits_monitors(std::uint32_t width, std::uint32_t height, const std::vector<MonitorRect>& monitors) {
  if (width == 0 || height == 0) return false;
  std::int64_t max_w = std::numeric_limits<int>::max(), max_h = max_w;
  if (!monitors.empty()) {
    // Starts from an inverted box so that the first monitor sets all four edges. Monitors at x
    // -1920 and 0, each 1920 wide, give left -1920 and right 1920, so widths up to 3840 pass.
    std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left, right = std::numeric_limits<std::int64_t>::min(),
                 bottom = right;
    for (const auto& r : monitors) {
      left = std::min<std::int64_t>(left, r.x);
      top = std::min<std::int64_t>(top, r.y);
      right = std::max<std::int64_t>(right, std::int64_t{r.x} + r.width);
      bottom = std::max<std::int64_t>(bottom, std::int64_t{r.y} + r.height);
    }
    max_w = right - left;
    max_h = bottom - top;
  }
  return width <= max_w && height <= max_h;
}

std::optional<std::filesystem::path> app_config_dir(std::string_view identifier) {
  if (identifier.empty()) return std::nullopt;
  // GLib reads XDG_CONFIG_HOME, else the home folder (HOME, else the user's entry), once per process. A relative
  // value is ignored, as the base-directory rules say, which GLib leaves to its callers.
  std::filesystem::path base = g_get_user_config_dir();
  // A relative setting such as "cfg" would depend on the working directory, so it is replaced by
  // .config in the home folder; if that is relative too, there is no folder to offer.
  if (!base.is_absolute()) base = std::filesystem::path(g_get_home_dir()) / ".config";
  if (!base.is_absolute()) return std::nullopt;
  return base / std::string(identifier);
}

// Readers of `path` see either the old contents or the new ones whole, because the target name is
// touched only by the rename. Returns nothing on success and the reason on failure, after removing
// the temporary file.
std::optional<std::string> write_file_atomically(const std::filesystem::path& path, std::string_view contents) {
  std::error_code ec;
  const auto dir = path.parent_path();
  if (!dir.empty()) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return "could not create " + dir.string() + ": " + ec.message();
  }
  // Placed beside the target because a rename replaces a file atomically only within one
  // filesystem. mkostemp writes the chosen suffix into this string, so from then on it is the real
  // name.
  std::string tmp = path.string() + ".tmp-XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return errno_text("could not create a temporary file beside " + path.string());
  // The data is flushed before the rename; in the other order a crash could leave the target name
  // pointing at a file whose contents had not reached the disk.
  bool ok = write_all(fd, contents) && ::fsync(fd) == 0;
  // Keeps the errno of a failed write or fsync, which close and unlink could overwrite before the
  // message is built.
  int saved = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = saved;
    return errno_text("could not write " + tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return errno_text("could not replace " + path.string());
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the new contents are already in place, so failing to open or flush the folder
  // does not turn the write into an error.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

WindowStateHandle::WindowStateHandle(Options options, std::optional<std::filesystem::path> file)
    : options_(std::move(options)), file_(std::move(file)) {
  load();
}

// Runs from the constructor, before another thread can hold the handle, hence no lock. A missing
// or unreadable file leaves the cache empty, and the next successful write replaces that file.
void WindowStateHandle::load() {
  if (!file_) return;
  std::ifstream in(*file_, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  if (auto states = parse_state_file(ss.str())) {
    cache_ = std::move(*states);
  } else {
    WS_LOG(Debug, kTarget, "Ignoring unreadable {}: {}", file_->string(), states.error());
  }
}

bool WindowStateHandle::tracking(const std::string& label) const {
  std::lock_guard lock(mu_);
  return tracked_.count(label) > 0;
}

// Starts recording without applying anything to the window. If the cache has no entry yet,
// track_event creates a default one, whose zero size is never applied.
void WindowStateHandle::start_tracking(const std::string& label) {
  if (options_.denylist.count(label)) return;
  std::lock_guard lock(mu_);
  tracked_.insert(label);
}

std::optional<SavedWindowState> WindowStateHandle::cached(const std::string& label) const {
  std::lock_guard lock(mu_);
  auto it = cache_.find(label);
  if (it == cache_.end()) return std::nullopt;
  return it->second;
}

// Reads or seeds the cache entry under the lock and applies a copy after releasing it. The
// window's setters can raise events that come back through on_window_event to the same
// non-recursive mutex, so they must not run inside the locked block. The first setter to fail ends
// the restore, leaving earlier steps applied.
std::optional<std::string> WindowStateHandle::restore(Window& window, unsigned flags) {
  const auto label = window.label();
  if (options_.denylist.count(label)) return std::nullopt;
  std::optional<SavedWindowState> entry;
  {
    std::lock_guard lock(mu_);
    tracked_.insert(label);
    auto it = cache_.find(label);
    if (it != cache_.end()) {
      entry = it->second;
    } else {
      // Nothing saved yet: remember the window's own (unmaximized) geometry so the first save has one.
      SavedWindowState fresh;
      auto [w, h] = window.size();
      auto [x, y] = window.position();
      fresh.width = w;
      fresh.height = h;
      fresh.x = fresh.prev_x = x;
      fresh.y = fresh.prev_y = y;
      fresh.visible = window.is_visible();
      cache_[label] = fresh;
    }
  }
  if (!entry) return std::nullopt;
  const auto monitors = display_monitors();
  // Also decides which size the position check uses: a rejected saved size will not be applied, so
  // the window's current one is judged instead.
  const bool has_size = size_fits_monitors(entry->width, entry->height, monitors);
  if ((flags & SIZE) && has_size) {
    if (auto e = window.set_size(entry->width, entry->height)) return e;
  }
  if ((flags & POSITION) &&
      position_on_some_monitor(entry->x, entry->y, has_size ? entry->width : window.size().first,
                               has_size ? entry->height : window.size().second, monitors)) {
    if (auto e = window.set_position(entry->x, entry->y)) return e;
  }
  // Comes after size and position so that the window has its normal geometry before it is
  // maximized.
  if ((flags & MAXIMIZED) && entry->maximized) {
    if (auto e = window.maximize()) return e;
  }
  if ((flags & FULLSCREEN) && entry->fullscreen) {
    if (auto e = window.set_fullscreen(true)) return e;
  }
  // Restoring only ever hides; an entry marked visible leaves showing the window to the
  // application.
  if ((flags & VISIBLE) && !entry->visible) {
    if (auto e = window.hide()) return e;
  }
  return std::nullopt;
}

// Updates only what the window can report reliably at this moment, and expects the caller to hold
// mu_ because `entry` lives in the cache.
void WindowStateHandle::capture(Window& window, SavedWindowState& entry) const {
  const bool visible = window.is_visible();
  if (!visible) return;  // a hidden or closing window reports nothing worth keeping
  const bool minimized = window.is_minimized();
  const bool maximized = window.is_maximized();
  const bool fullscreen = window.is_fullscreen();
  entry.visible = true;
  // A minimized window keeps its earlier maximized and fullscreen flags as well as its geometry.
  if (minimized) return;
  entry.maximized = maximized;
  entry.fullscreen = fullscreen;
  // The saved geometry is the restored one: a maximized or fullscreen window keeps what it had before.
  if (maximized || fullscreen) return;
  auto [w, h] = window.size();
  auto [x, y] = window.position();
  if (w == 0 || h == 0) return;
  entry.width = w;
  entry.height = h;
  // The previous position moves along only on a real change, so repeated events at one spot do not
  // overwrite it. Going from 100,100 to 300,100 stores prev 100,100; a resize afterwards leaves it
  // alone.
  if (x != entry.x || y != entry.y) {
    entry.prev_x = entry.x;
    entry.prev_y = entry.y;
    entry.x = x;
    entry.y = y;
  }
}

void WindowStateHandle::track_event(Window& window) {
  const auto label = window.label();
  std::lock_guard lock(mu_);
  if (!tracked_.count(label)) return;
  capture(window, cache_[label]);
}

std::optional<std::string> WindowStateHandle::save(AppHandle& app) {
  // The labels are copied because track_event takes mu_ itself and would deadlock if called with
  // it held. Windows already closed are skipped, and their last cached entry is still written.
  std::vector<std::string> labels;
  {
    std::lock_guard lock(mu_);
    labels.assign(tracked_.begin(), tracked_.end());
  }
  for (const auto& label : labels)
    if (auto w = app.window(label)) track_event(*w);
  return flush();
}

std::optional<std::string> WindowStateHandle::flush() {
  auto now = snapshot();
  if (!now) return std::string("no configuration folder");
  return write(*now);
}

std::optional<WindowStateHandle::Snapshot> WindowStateHandle::snapshot() {
  if (!file_) return std::nullopt;
  std::lock_guard lock(mu_);
  // Number and text are taken under one lock, so a higher number always means an equally new or
  // newer cache.
  return Snapshot{++generation_, serialize_state_file(cache_)};
}

std::optional<std::string> WindowStateHandle::write(const Snapshot& snapshot) {
  if (!file_) return std::string("no configuration folder");
  std::lock_guard lock(write_mu_);
  // If snapshot 5 is written at exit while 4 still waits on the pool, 4 arrives later, is below
  // written_ and is dropped as a success.
  if (snapshot.generation < written_) return std::nullopt;  // a later state is already on disk
  if (auto e = write_file_atomically(*file_, snapshot.text)) return e;
  // Advanced only after a successful write, so a failed newer snapshot does not keep an older one
  // from being stored.
  written_ = snapshot.generation;
  return std::nullopt;
}

// The plugin gets its own copy of the options, so later changes to the builder do not reach it.
std::shared_ptr<Plugin> Builder::build() const { return std::make_shared<WindowStatePlugin>(options_); }

}  // namespace ws::window_state
