// Streaming read of the current local file; the safe open is per system (local_file_open_*.cpp).
#include "local_file/local_file.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace app_lib::local_file {

OpenedLocalFile::OpenedLocalFile(OpenedLocalFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_(other.size_) {}

OpenedLocalFile& OpenedLocalFile::operator=(OpenedLocalFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, -1);
    size_ = other.size_;
  }
  return *this;
}

std::optional<std::string> read_local_file_task(const std::filesystem::path& path, const ReadCancelFlag& cancel,
                                                ws::Channel& channel) {
  auto opened = open_local_file_for_read(path);
  if (!opened) return opened.error();
  OpenedLocalFile& file = *opened;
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
  if (!begun) {
    resolver.reject(begun.error());
    return;
  }
  // The file work runs on the blocking pool, which answers the call itself; this task holds nothing meanwhile.
  app.spawn_blocking([ticket = std::move(begun).value(), channel = std::move(channel),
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
