#include "local_file/local_file.hpp"

#include "window_shell/log.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace app_lib::local_file {
namespace {

// Overlong forms, surrogates, values past U+10FFFF and NUL bytes are not text.
bool is_valid_utf8(std::string_view s) { return g_utf8_validate_len(s.data(), s.size(), nullptr); }

bool accepted_extension(std::string ext) {
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
  return ext == "slides" || ext == "artifact" || ext == "document";
}

// "file:" URL to a local path by GLib's rule, the inverse of how this system's programs write them: no host or
// "localhost" (any case), an absolute path, percent-decoding applied. An escaped NUL or '/', a '#', or a decoded
// control byte makes the URL unusable.
std::optional<std::filesystem::path> file_url_to_path(std::string_view arg) {
  const std::string text(arg);
  gchar* host = nullptr;
  gchar* raw = g_filename_from_uri(text.c_str(), &host, nullptr);
  std::unique_ptr<gchar, decltype(&g_free)> host_owner(host, g_free), path_owner(raw, g_free);
  if (!raw) return std::nullopt;
  if (host && g_ascii_strcasecmp(host, "localhost") != 0) return std::nullopt;
  const std::string path(raw);
  if (!path.starts_with('/')) return std::nullopt;
  if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    return std::nullopt;
  return std::filesystem::path(path);
}

LocalFileDescriptor descriptor_of(const CurrentLocalFile& file) { return {file.id, file.name}; }

void prune_dead_reads(CurrentLocalFile& file) {
  std::erase_if(file.active_reads, [](const auto& entry) { return entry.second.expired(); });
}

ws::OrderedJson descriptor_or_null(const std::optional<LocalFileDescriptor>& d) {
  return d ? d->to_json() : ws::OrderedJson(nullptr);
}

}  // namespace

ws::OrderedJson LocalFileDescriptor::to_json() const {
  ws::OrderedJson j = ws::OrderedJson::object();
  j["id"] = id;
  j["name"] = name;
  return j;
}

std::optional<std::filesystem::path> argument_to_local_path(std::string_view arg, const std::filesystem::path& base) {
  // Only text arguments can be options or URLs; anything else is a path.
  if (is_valid_utf8(arg)) {
    if (arg.starts_with('-')) return std::nullopt;
    if (arg.starts_with("file:")) return file_url_to_path(arg);
    if (arg.find("://") != std::string_view::npos) return std::nullopt;
  }
  if (arg.find('\0') != std::string_view::npos) return std::nullopt;
  std::filesystem::path path{std::string(arg)};
  if (path.is_absolute() || base.empty()) return path;
  return base / path;
}

std::vector<std::filesystem::path> paths_from_launch_args(const std::vector<std::string>& argv,
                                                          const std::filesystem::path& cwd) {
  std::vector<std::filesystem::path> paths;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (auto p = argument_to_local_path(argv[i], cwd)) paths.push_back(std::move(*p));
  }
  return paths;
}

std::vector<std::filesystem::path> paths_from_second_instance_args(const std::vector<std::string>& argv,
                                                                   const std::filesystem::path& cwd) {
  return paths_from_launch_args(argv, cwd);
}

std::optional<LocalFileDescriptor> LocalFileState::open_file(const std::filesystem::path& path) {
  const std::filesystem::path file_name = path.filename();
  const std::string ext = file_name.extension().native();
  // extension() keeps the dot; ".slides" alone and ".." have none.
  if (ext.size() < 2) return std::nullopt;
  const std::string ext_text = ext.substr(1);
  if (!is_valid_utf8(ext_text) || !accepted_extension(ext_text)) return std::nullopt;
  const std::string name = file_name.native();
  if (name.empty() || name == ".." || !is_valid_utf8(name)) return std::nullopt;

  const std::uint64_t id = next_id_.fetch_add(1) + 1;
  auto guard = current_.lock();
  if (guard.marked()) return std::nullopt;
  if (guard->has_value()) {
    for (auto& [read_id, weak] : (*guard)->active_reads) {
      if (auto flag = weak.lock()) flag->set.store(true);
    }
  }
  *guard = CurrentLocalFile{name, id, path, true, {}, {}};
  return LocalFileDescriptor{id, name};
}

ws::Result<LocalFileReadTicket> LocalFileState::begin_read(std::uint64_t id, const std::string& read_id) {
  auto guard = current_.lock();
  if (guard.marked()) return ws::fail(kStateUnavailable);
  if (!guard->has_value() || (*guard)->id != id) return ws::fail(kRequestExpired);
  CurrentLocalFile& file = **guard;
  auto flag = std::make_shared<ReadCancelFlag>();
  if (file.cancelled_before_start.erase(read_id) > 0) flag->set.store(true);
  prune_dead_reads(file);
  // A read still running under the same readId could no longer be reached by a cancel once replaced: stop it.
  if (auto it = file.active_reads.find(read_id); it != file.active_reads.end()) {
    if (auto old = it->second.lock()) old->set.store(true);
  }
  file.active_reads[read_id] = flag;
  return LocalFileReadTicket{file.path, std::move(flag)};
}

std::optional<LocalFileDescriptor> LocalFileState::pending() {
  auto guard = current_.lock();
  if (guard.marked() || !guard->has_value() || !(*guard)->pending) return std::nullopt;
  return descriptor_of(**guard);
}

std::optional<LocalFileDescriptor> LocalFileState::current() {
  auto guard = current_.lock();
  if (guard.marked() || !guard->has_value()) return std::nullopt;
  return descriptor_of(**guard);
}

std::optional<std::string> LocalFileState::acknowledge(std::uint64_t id) {
  auto guard = current_.lock();
  if (guard.marked()) return std::string(kStateUnavailable);
  if (guard->has_value() && (*guard)->id == id) (*guard)->pending = false;
  return std::nullopt;
}

std::optional<std::string> LocalFileState::cancel_read(std::uint64_t id, const std::string& read_id) {
  auto guard = current_.lock();
  if (guard.marked()) return std::string(kStateUnavailable);
  // A replaced file's reads were cancelled when it was replaced.
  if (!guard->has_value() || (*guard)->id != id) return std::nullopt;
  CurrentLocalFile& file = **guard;
  prune_dead_reads(file);
  if (auto it = file.active_reads.find(read_id); it != file.active_reads.end()) {
    if (auto flag = it->second.lock()) {
      flag->set.store(true);
      return std::nullopt;
    }
  }
  file.cancelled_before_start.insert(read_id);
  return std::nullopt;
}

void record_opened_local_file(ws::AppHandle& app, LocalFileState& state,
                              const std::vector<std::filesystem::path>& paths) {
  std::optional<LocalFileDescriptor> last;
  for (const auto& path : paths) {
    if (auto d = state.open_file(path)) last = std::move(d);
  }
  if (!last) return;
  // Nobody may listen yet (the page is still loading); the record stays pending for the page to ask.
  // The emitter's payload type orders keys by name, which keeps "id" before "name".
  if (!app.emit(kOpenedEvent, ws::Json{{"id", last->id}, {"name", last->name}}))
    WS_LOG(Warn, kLogTarget, "Could not emit local file open event: {}", "no page could receive the event");
}

void record_opened_local_file(ws::AppHandle& app, const std::vector<std::filesystem::path>& paths) {
  auto state = app.state<LocalFileState>();
  if (!state) std::terminate();
  record_opened_local_file(app, *state, paths);
}

ws::OrderedJson pending_local_file(LocalFileState& state) { return descriptor_or_null(state.pending()); }

ws::OrderedJson current_local_file(LocalFileState& state) { return descriptor_or_null(state.current()); }

std::optional<std::string> acknowledge_local_file(LocalFileState& state, std::uint64_t id) {
  return state.acknowledge(id);
}

std::optional<std::string> cancel_local_file_read(LocalFileState& state, std::uint64_t id,
                                                  const std::string& read_id) {
  return state.cancel_read(id, read_id);
}

}  // namespace app_lib::local_file
