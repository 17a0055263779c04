// The safe open on POSIX systems: no symbolic link as the last component, only a regular file.
#include "local_file/local_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace app_lib::local_file {

void OpenedLocalFile::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

std::ptrdiff_t OpenedLocalFile::read_some(std::uint8_t* buffer, std::size_t length) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, length);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

ws::Result<OpenedLocalFile> open_local_file_for_read(const std::filesystem::path& path) {
  const std::string& native = path.native();
  // A NUL would cut the name short and open some other file.
  if (native.empty() || native.find('\0') != std::string::npos) return ws::fail(kCouldNotOpen);
  // O_NOFOLLOW: a symbolic link as the last component fails instead of being followed. O_NONBLOCK: opening a FIFO
  // or a device does not wait for a peer; both are refused below anyway. O_NOCTTY: a terminal never becomes ours.
  const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ws::fail(kCouldNotOpen);
  const auto fail = [fd](const char* message) {
    ::close(fd);
    return ws::fail(message);
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(kCouldNotRead);
  if (!S_ISREG(st.st_mode)) return fail(kCouldNotOpen);
  // Regular files read the same either way; clear the flag so a read never reports EAGAIN.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(kCouldNotRead);
  return OpenedLocalFile(fd, static_cast<std::uint64_t>(st.st_size));
}

}  // namespace app_lib::local_file
