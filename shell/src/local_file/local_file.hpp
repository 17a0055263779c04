#pragma once
// Local-file hand-off: files of three kinds (slides, artifacts, documents) named on a launch's command line become
// the one current local file. The page learns only its id and name, acknowledges it, and streams its bytes over a
// channel; the path never leaves the shell.
#include "local_file/marked_mutex.hpp"
#include "window_shell/app.hpp"
#include "window_shell/ipc.hpp"
#include "window_shell/result.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app_lib::local_file {

inline constexpr const char* kLogTarget = "app_lib::local_file";
inline constexpr const char* kOpenedEvent = "desktop-local-file-opened";

// The largest file delivered, and the largest single read (so the largest chunk).
inline constexpr std::uint64_t MAX_LOCAL_FILE_BYTES = 104857600;
inline constexpr std::size_t LOCAL_FILE_CHUNK_BYTES = 1048576;

// Reply texts the page sees.
inline constexpr const char* kStateUnavailable = "Local file state unavailable";
inline constexpr const char* kRequestExpired = "File request expired";
inline constexpr const char* kCouldNotOpen = "Could not open this file";
inline constexpr const char* kCouldNotRead = "Could not read this file";
inline constexpr const char* kTooLarge = "File is too large to preview";
inline constexpr const char* kReadCancelled = "File read cancelled";
inline constexpr const char* kCouldNotDeliver = "Could not deliver this file";

// Owned by one running read; the state keeps only weak references, so an entry dies with its read.
struct ReadCancelFlag {
  std::atomic<bool> set{false};
};

struct LocalFileDescriptor {
  std::uint64_t id = 0;
  std::string name;

  // {"id": <number>, "name": <string>}, in that order.
  ws::OrderedJson to_json() const;
  bool operator==(const LocalFileDescriptor&) const = default;
};

struct CurrentLocalFile {
  std::string name;
  std::uint64_t id = 0;
  std::filesystem::path path;
  bool pending = true;
  std::set<std::string> cancelled_before_start;
  std::map<std::string, std::weak_ptr<ReadCancelFlag>> active_reads;
};

struct LocalFileReadTicket {
  std::filesystem::path path;
  std::shared_ptr<ReadCancelFlag> cancel;
};

struct LocalFileStateTestAccess;

// Managed state. Registered empty at start-up: no current file, id counter 0.
class LocalFileState {
 public:
  // Accepts a path whose extension is one of the three kinds: it becomes the current file with a fresh id, and the
  // running reads of the file it replaces are cancelled. Nothing else (existence included) is checked.
  std::optional<LocalFileDescriptor> open_file(const std::filesystem::path& path);

  // Registers a read of file `id` under `read_id`. Fails with kStateUnavailable or kRequestExpired.
  ws::Result<LocalFileReadTicket> begin_read(std::uint64_t id, const std::string& read_id);

  // The commands' bodies; see the free functions below.
  std::optional<LocalFileDescriptor> pending();
  std::optional<LocalFileDescriptor> current();
  std::optional<std::string> acknowledge(std::uint64_t id);
  std::optional<std::string> cancel_read(std::uint64_t id, const std::string& read_id);

 private:
  friend struct LocalFileStateTestAccess;
  std::atomic<std::uint64_t> next_id_{0};
  MarkedMutex<std::optional<CurrentLocalFile>> current_;
};

// One launch argument to a local path, or nothing (options, URLs other than "file:", unusable "file:" URLs).
// `base` is the launch's working folder; relative paths are joined to it (an empty base leaves them as given).
std::optional<std::filesystem::path> argument_to_local_path(std::string_view arg, const std::filesystem::path& base);

// The program's own launch: argv[0] (the program's path) is skipped.
std::vector<std::filesystem::path> paths_from_launch_args(const std::vector<std::string>& argv,
                                                          const std::filesystem::path& cwd);
// A second launch handed over by the single-instance facility: argv[0] skipped as well.
std::vector<std::filesystem::path> paths_from_second_instance_args(const std::vector<std::string>& argv,
                                                                   const std::filesystem::path& cwd);

// Opens each path in turn and announces the last one accepted with "desktop-local-file-opened". An empty list, or
// one with no acceptable file, changes nothing and emits nothing.
void record_opened_local_file(ws::AppHandle& app, LocalFileState& state,
                              const std::vector<std::filesystem::path>& paths);
// The same, with the state looked up in the app (it is registered at start-up; its absence is a programming error).
void record_opened_local_file(ws::AppHandle& app, const std::vector<std::filesystem::path>& paths);

// The four synchronous commands. The queries give a descriptor or JSON null; the others JSON null or a message.
ws::OrderedJson pending_local_file(LocalFileState& state);
ws::OrderedJson current_local_file(LocalFileState& state);
std::optional<std::string> acknowledge_local_file(LocalFileState& state, std::uint64_t id);
std::optional<std::string> cancel_local_file_read(LocalFileState& state, std::uint64_t id, const std::string& read_id);

// An open regular file, ready to be read from the start. Closed when dropped. The handle is the system's: a file
// descriptor, or a Windows HANDLE value (where -1 is INVALID_HANDLE_VALUE as well).
class OpenedLocalFile {
 public:
  using NativeHandle = std::intptr_t;
  OpenedLocalFile() = default;
  OpenedLocalFile(NativeHandle handle, std::uint64_t size) : handle_(handle), size_(size) {}
  OpenedLocalFile(OpenedLocalFile&& other) noexcept;
  OpenedLocalFile& operator=(OpenedLocalFile&& other) noexcept;
  OpenedLocalFile(const OpenedLocalFile&) = delete;
  OpenedLocalFile& operator=(const OpenedLocalFile&) = delete;
  ~OpenedLocalFile() { close(); }

  std::uint64_t size() const { return size_; }
  // One read call: bytes read (0 at the end), or -1 on error.
  std::ptrdiff_t read_some(std::uint8_t* buffer, std::size_t length);

 private:
  void close();
  NativeHandle handle_ = -1;
  std::uint64_t size_ = 0;
};

// Opens the file that the path names itself: no link of any kind is followed, and only a regular file is accepted.
// Fails with kCouldNotOpen (missing, link, directory, FIFO, device, NUL in the path) or kCouldNotRead.
ws::Result<OpenedLocalFile> open_local_file_for_read(const std::filesystem::path& path);

// Reads the file in chunks of at most LOCAL_FILE_CHUNK_BYTES onto the channel, checking the cancel flag before each
// read and each send. Nothing or one of the reply texts.
std::optional<std::string> read_local_file_task(const std::filesystem::path& path, const ReadCancelFlag& cancel,
                                                ws::Channel& channel);
// The blocking body of one read: the task, then the end marker (JSON null). Drops the ticket when done.
std::optional<std::string> run_local_file_read(LocalFileReadTicket ticket, std::shared_ptr<ws::Channel> channel);

// The asynchronous command, once its arguments are read: registers the read, runs it on the app's blocking pool and
// answers `resolver` once (JSON null, or the message).
void read_local_file(ws::AppHandle& app, LocalFileState& state, std::uint64_t id, const std::string& read_id,
                     std::shared_ptr<ws::Channel> channel, ws::InvokeResolver resolver);

}  // namespace app_lib::local_file
