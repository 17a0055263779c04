// The safe open on Windows: a reparse point is opened itself first; a link of any kind (symbolic link, junction,
// mount point: the path leads to another file, or a name surrogate) is refused, while other reparse points, such as
// placeholders of cloud-synchronised files, are read through a second, following handle.
// Built only for Windows; this machine has no Windows toolchain, so it is not compiled here.
#include "local_file/local_file.hpp"

#include <windows.h>

#include <optional>
#include <utility>

namespace app_lib::local_file {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kNameSurrogateBit = 0x20000000;

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  HANDLE release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE h_;
};

struct Metadata {
  DWORD attributes = 0;
  std::uint64_t size = 0;
  DWORD reparse_tag = 0;
};

struct FileIdentity {
  std::uint32_t volume_serial = 0;
  std::uint64_t file_index = 0;
  bool operator==(const FileIdentity&) const = default;
};

Handle open_for_read(const std::filesystem::path& path, DWORD flags) {
  return Handle(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
}

std::optional<Metadata> read_metadata(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  Metadata m;
  m.attributes = info.dwFileAttributes;
  m.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (m.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return std::nullopt;
    m.reparse_tag = tag.ReparseTag;
  }
  return m;
}

std::optional<FileIdentity> file_identity(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

OpenedLocalFile adopt(Handle& h, std::uint64_t size) {
  return OpenedLocalFile(reinterpret_cast<OpenedLocalFile::NativeHandle>(h.release()), size);
}

}  // namespace

void OpenedLocalFile::close() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

std::ptrdiff_t OpenedLocalFile::read_some(std::uint8_t* buffer, std::size_t length) {
  DWORD n = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, static_cast<DWORD>(length), &n, nullptr)) return -1;
  return static_cast<std::ptrdiff_t>(n);
}

ws::Result<OpenedLocalFile> open_local_file_for_read(const std::filesystem::path& path) {
  const auto& native = path.native();
  if (native.empty() || native.find(L'\0') != std::wstring::npos) return ws::fail(kCouldNotOpen);

  Handle first = open_for_read(path, FILE_FLAG_OPEN_REPARSE_POINT);
  if (!first.valid()) return ws::fail(kCouldNotOpen);
  auto meta = read_metadata(first.get());
  if (!meta) return ws::fail(kCouldNotRead);
  if (!(meta->attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (meta->attributes & FILE_ATTRIBUTE_DIRECTORY) return ws::fail(kCouldNotOpen);
    return adopt(first, meta->size);
  }

  // A reparse point: follow it once and accept it only when both handles name the same file.
  auto first_id = file_identity(first.get());
  if (!first_id) return ws::fail(kCouldNotRead);
  Handle second = open_for_read(path, 0);
  if (!second.valid()) return ws::fail(kCouldNotOpen);
  auto second_meta = read_metadata(second.get());
  if (!second_meta) return ws::fail(kCouldNotRead);
  auto second_id = file_identity(second.get());
  if (!second_id) return ws::fail(kCouldNotRead);
  if (!(*second_id == *first_id)) return ws::fail(kCouldNotOpen);
  if (second_meta->attributes & FILE_ATTRIBUTE_DIRECTORY) return ws::fail(kCouldNotOpen);
  if ((second_meta->attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (second_meta->reparse_tag & kNameSurrogateBit))
    return ws::fail(kCouldNotOpen);
  return adopt(second, second_meta->size);
}

}  // namespace app_lib::local_file
