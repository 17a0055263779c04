/*
 * Replaces the program file on disk with new bytes by writing a temporary neighbour and renaming
 * it over the target. Each step before the rename touches only the temporary file, so a failure
 * there removes that file and leaves the target alone. The running process keeps its old image,
 * and the new file takes effect at the next start.
 */
#include "updater_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace ws::updater {
namespace {

// Reads errno at the time of the call. Passed as an argument to `abandon`, the text is built
// before close and unlink can change errno.
std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A write may take only part of the bytes or be interrupted by a signal, so it continues from
// `done` until all are written.
bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> ReplaceFileInstaller::install(std::span<const std::uint8_t> verified) {
  struct stat st {};
  // An empty target, as running_program_path gives on failure, ends here because stat fails on an
  // empty path.
  if (::stat(target_.c_str(), &st) != 0) return errno_text("could not read the installed program");
  if (!S_ISREG(st.st_mode)) return std::string("the installed program is not a regular file");
  const std::filesystem::path dir = target_.parent_path().empty() ? "." : target_.parent_path();
  // The file must sit in the target's folder, since rename cannot cross file systems. mkostemp
  // replaces the six X's in `tmp` with the name it chose.
  std::string tmp = (dir / ("." + target_.filename().string() + ".update-XXXXXX")).string();
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return errno_text("could not create the new program file");
  auto abandon = [&](std::string why) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::optional<std::string>(std::move(why));
  };
  if (!write_all(fd, verified)) return abandon(errno_text("could not write the new program file"));
  // mkostemp creates the file for its owner only, without execute permission. The mask drops the
  // file type bits: 0100755 becomes 0755.
  if (::fchmod(fd, st.st_mode & 07777) != 0) return abandon(errno_text("could not set the new program's mode"));
  if (::fsync(fd) != 0) return abandon(errno_text("could not sync the new program file"));
  // Not routed through `abandon`, which would close the descriptor a second time.
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return errno_text("could not close the new program file");
  }
  if (::rename(tmp.c_str(), target_.c_str()) != 0) {
    std::string why = errno_text("could not replace the program");
    ::unlink(tmp.c_str());
    return why;
  }
  // The rename itself is durable only once the folder is synced.
  if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

std::filesystem::path running_program_path() {
  std::string exe(PATH_MAX, '\0');
  // readlink adds no terminating NUL, so the string is cut to the returned length.
  ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return {};
  exe.resize(static_cast<std::size_t>(n));
  // After an earlier replacement the running image's file is gone; its path is where the program now lives.
  const std::string deleted = " (deleted)";
  if (exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
  return exe;
}

std::shared_ptr<Installer> platform_installer() {
  return std::make_shared<ReplaceFileInstaller>(running_program_path());
}

}  // namespace ws::updater
