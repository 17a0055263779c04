// Streaming read of the current local file and its safe open.
#include "local_file/local_file.hpp"

#include <algorithm>
#include <utility>
#include <cerrno>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace app_lib::local_file {

OpenedLocalFile::OpenedLocalFile(OpenedLocalFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

OpenedLocalFile& OpenedLocalFile::operator=(OpenedLocalFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

OpenedLocalFile::~OpenedLocalFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t OpenedLocalFile::read_some(std::uint8_t* buffer, std::size_t length) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, length);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

#ifndef _WIN32
std::variant<OpenedLocalFile, std::string> open_local_file_for_read(const std::filesystem::path& path) {
  const std::string& native = path.native();
  // A NUL would cut the name short and open some other file.
  if (native.empty() || native.find('\0') != std::string::npos) return std::string(kCouldNotOpen);
  // O_NOFOLLOW: a symbolic link as the last component fails instead of being followed. O_NONBLOCK: opening a FIFO
  // or a device does not wait for a peer; both are refused below anyway. O_NOCTTY: a terminal never becomes ours.
  const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::string(kCouldNotOpen);
  const auto fail = [fd](const char* message) {
    ::close(fd);
    return std::string(message);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(kCouldNotRead);
  if (!S_ISREG(st.st_mode)) return fail(kCouldNotOpen);
  // Regular files read the same either way; clear the flag so a read never reports EAGAIN.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(kCouldNotRead);
  return OpenedLocalFile(fd, static_cast<std::uint64_t>(st.st_size));
}
#endif

std::optional<std::string> read_local_file_task(const std::filesystem::path& path, const ReadCancelFlag& cancel,
                                                ws::Channel& channel) {
  auto opened = open_local_file_for_read(path);
  if (auto* message = std::get_if<std::string>(&opened)) return *message;
  OpenedLocalFile& file = std::get<OpenedLocalFile>(opened);
  if (file.size() > MAX_LOCAL_FILE_BYTES) return std::string(kTooLarge);

  // One buffer, at most one chunk long; the channel takes its bytes before send_bytes returns.
  std::vector<std::uint8_t> buffer;
  std::uint64_t total = 0;
  for (;;) {
    if (cancel.set.load()) return std::string(kReadCancelled);
    // Past the limit only one more byte is asked for, so a file that grew after the size check still stops here.
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(MAX_LOCAL_FILE_BYTES + 1 - total,
                                                                       LOCAL_FILE_CHUNK_BYTES));
    if (buffer.size() < want) buffer.resize(want);
    const std::ptrdiff_t n = file.read_some(buffer.data(), want);
    if (n < 0) return std::string(kCouldNotRead);
    if (n == 0) return std::nullopt;
    total += static_cast<std::uint64_t>(n);
    if (total > MAX_LOCAL_FILE_BYTES) return std::string(kTooLarge);
    if (cancel.set.load()) return std::string(kReadCancelled);
    if (!channel.send_bytes(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n))))
      return std::string(kCouldNotDeliver);
  }
}

std::optional<std::string> run_local_file_read(LocalFileReadTicket ticket, std::shared_ptr<ws::Channel> channel) {
  auto result = read_local_file_task(ticket.path, *ticket.cancel, *channel);
  if (!result && !channel->send_json(nullptr)) result = std::string(kCouldNotDeliver);
  // Dropping the flag kills the read's entry in active_reads.
  ticket.cancel.reset();
  channel.reset();
  return result;
}

void read_local_file(ws::AppHandle& app, LocalFileState& state, std::uint64_t id, const std::string& read_id,
                     std::shared_ptr<ws::Channel> channel, ws::InvokeResolver resolver) {
  auto begun = state.begin_read(id, read_id);
  if (auto* message = std::get_if<std::string>(&begun)) {
    resolver.reject(*message);
    return;
  }
  // The file work runs on the blocking pool, which answers the call itself; this task holds nothing meanwhile.
  app.spawn_blocking([ticket = std::get<LocalFileReadTicket>(std::move(begun)), channel = std::move(channel),
                      resolver = std::move(resolver)]() mutable {
    std::optional<std::string> result;
    try {
      result = run_local_file_read(std::move(ticket), std::move(channel));
    } catch (...) {
      result = std::string(kCouldNotRead);
    }
    if (result)
      resolver.reject(*result);
    else
      resolver.resolve_value(ws::Json(nullptr));
  });
}

}  // namespace app_lib::local_file
