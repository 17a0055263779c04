/*
 * Serves brotli-compressed assets straight from one blob, without copying it. The constructor
 * checks the header and the range of every record once, and the later reads rely on that instead
 * of checking again. A lookup goes through locate(), which hashes the key to a single slot, and
 * entry_of(), which turns the slot into views; decompress() then builds an owned copy. The blob
 * must outlive the table and every view taken from it.
 */
#include "window_shell/assets.hpp"

#include "asset_siphash.hpp"
#include "asset_table_format.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__unix__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ws {
namespace layout = asset_format;

namespace {

void require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("malformed asset table: ") + what);
}

// Testing off first keeps the subtraction from wrapping, where off + len could overflow. With size
// 100, off 90 and len 20, 20 exceeds the remaining 10 and fails; a zero length at off 100 passes.
bool in_range(std::size_t size, std::uint64_t off, std::uint64_t len) { return off <= size && len <= size - off; }

}  // namespace

AssetTable::AssetTable(std::span<const std::uint8_t> blob) : blob_(blob) {
  // This must come first, because the header reads below do no bounds checks of their own.
  require(blob.size() >= layout::kHeaderSize, "too short");
  require(std::memcmp(blob.data(), layout::kMagic.data(), layout::kMagic.size()) == 0, "bad magic");
  require(layout::read_u32(blob, layout::kOffVersion) == layout::kVersion, "unsupported version");
  require(layout::read_u32(blob, layout::kOffBlobSize) == blob.size(), "size mismatch");
  hash_key_ = layout::read_u64(blob, layout::kOffHashKey);

  auto read_map = [&](std::size_t at) {
    Map m{layout::read_u32(blob, at), layout::read_u32(blob, at + 4), layout::read_u32(blob, at + 8),
          layout::read_u32(blob, at + 12)};
    // The count is widened to 64 bits before multiplying, so a huge count cannot wrap to a small
    // length and pass.
    require(in_range(blob.size(), m.disp_off, std::uint64_t(m.disp_count) * layout::kDisplacementSize),
            "displacements out of range");
    require(in_range(blob.size(), m.entries_off, std::uint64_t(m.entry_count) * layout::kEntrySize),
            "entries out of range");
    // locate() takes remainders by both counts but returns early only for zero entries, so entries
    // without displacements would divide by zero there.
    require((m.entry_count == 0) == (m.disp_count == 0), "displacements without entries");
    for (std::uint32_t i = 0; i < m.entry_count; ++i) {
      const std::size_t e = m.entries_off + std::size_t(i) * layout::kEntrySize;
      require(in_range(blob.size(), layout::read_u32(blob, e), layout::read_u32(blob, e + 4)), "key out of range");
      require(in_range(blob.size(), layout::read_u32(blob, e + 8), layout::read_u32(blob, e + 12)), "value out of range");
    }
    return m;
  };
  assets_ = read_map(layout::kOffAssetMap);
  pages_ = read_map(layout::kOffPageMap);
  // Only the asset map is counted here, so entry() never exposes the page map.
  entry_count_ = assets_.entry_count;
  disp_count_ = assets_.disp_count;

  script_count_ = layout::read_u32(blob, layout::kOffScripts);
  scripts_off_ = layout::read_u32(blob, layout::kOffScripts + 4);
  require(in_range(blob.size(), scripts_off_, std::uint64_t(script_count_) * layout::kScriptSize),
          "script hashes out of range");
  for (std::uint32_t i = 0; i < script_count_; ++i) {
    const std::size_t r = scripts_off_ + std::size_t(i) * layout::kScriptSize;
    require(in_range(blob.size(), layout::read_u32(blob, r), layout::read_u32(blob, r + 4)), "script hash out of range");
  }
}

// Does not check index: callers pass a slot below entry_count. The key and value are views into
// the blob.
AssetTable::Entry AssetTable::entry_of(const Map& map, std::size_t index) const {
  const std::size_t e = map.entries_off + index * layout::kEntrySize;
  const std::uint32_t key_off = layout::read_u32(blob_, e), key_len = layout::read_u32(blob_, e + 4);
  const std::uint32_t val_off = layout::read_u32(blob_, e + 8), val_len = layout::read_u32(blob_, e + 12);
  Entry out;
  out.key = std::string_view(reinterpret_cast<const char*>(blob_.data()) + key_off, key_len);
  out.compressed = blob_.subspan(val_off, val_len);
  out.size = layout::read_u32(blob_, e + 16);
  return out;
}

std::optional<std::size_t> AssetTable::locate(const Map& map, std::string_view key) const {
  if (map.entry_count == 0) return std::nullopt;
  const auto h = siphash::sip13_128(key, 0, hash_key_);
  const auto parts = layout::chd_hashes(h.h1, h.h2);
  const std::size_t d = map.disp_off + std::size_t(parts.g % map.disp_count) * layout::kDisplacementSize;
  // The remainder keeps the slot below entry_count. With d1 = 2, d2 = 3, f1 = 4, f2 = 5 and 10
  // entries, (3 + 4 * 2 + 5) % 10 gives slot 6.
  const std::uint32_t slot =
      layout::chd_slot(parts, layout::read_u32(blob_, d), layout::read_u32(blob_, d + 4), map.entry_count);
  // Unknown keys hash to some slot too, so only comparing the stored key tells a hit from a miss.
  if (entry_of(map, slot).key != key) return std::nullopt;
  return slot;
}

std::optional<AssetTable::Entry> AssetTable::find(std::string_view key) const {
  auto slot = locate(assets_, key);
  if (!slot) return std::nullopt;
  return entry_of(assets_, *slot);
}

// Indexes follow hash slots, not the order of the names.
AssetTable::Entry AssetTable::entry(std::size_t index) const {
  if (index >= entry_count_) throw std::out_of_range("asset index out of range");
  return entry_of(assets_, index);
}

// A missing key gives nullopt, while a damaged stream throws CorruptAsset from decompress().
std::optional<Bytes> AssetTable::get(std::string_view key) const {
  auto found = find(key);
  if (!found) return std::nullopt;
  return decompress(*found);
}

void AssetTable::release_read() const {
#if defined(__unix__)
  // The whole table, not just the entry read: the kernel maps the neighbours of every touched page too. Only whole
  // pages inside the blob go, so nothing else of the program image is affected.
  if (!release_pages_ || blob_.empty()) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Start rounds up and end rounds down. With 4096-byte pages, a blob from 5000 to 20000 releases
  // 8192 to 16384; a blob that covers no whole page releases nothing.
  const auto begin = (reinterpret_cast<std::uintptr_t>(blob_.data()) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(blob_.data()) + blob_.size()) / page * page;
  // Dropped pages of a read-only file mapping are read back from the file on the next access.
  // Anonymous memory would come back as zeros, which is why releasing must be switched on per
  // table.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#endif
}

std::vector<std::string_view> AssetTable::script_hashes() const {
  std::vector<std::string_view> out;
  out.reserve(script_count_);
  for (std::uint32_t i = 0; i < script_count_; ++i) {
    const std::size_t r = scripts_off_ + std::size_t(i) * layout::kScriptSize;
    out.emplace_back(reinterpret_cast<const char*>(blob_.data()) + layout::read_u32(blob_, r),
                     layout::read_u32(blob_, r + 4));
  }
  return out;
}

std::vector<std::string_view> AssetTable::page_script_hashes(std::string_view html_key) const {
  std::vector<std::string_view> out;
  auto slot = locate(pages_, html_key);
  if (!slot) return out;
  // Page map values are plain text despite the field's name, so they must not go through
  // decompress().
  const auto value = entry_of(pages_, *slot).compressed;
  std::string_view rest(reinterpret_cast<const char*>(value.data()), value.size());
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    // For "a b" this adds "a", then "b", where no space is found and substr takes the rest. An
    // empty value adds nothing.
    out.push_back(rest.substr(0, space));
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return out;
}

Bytes decompress(const AssetTable::Entry& entry) {
  Bytes out(entry.size);
  // Passes the buffer capacity in and gets the decoded length back. A longer stream fails for lack
  // of room, and a shorter one is caught by comparing written with the recorded size.
  std::size_t written = out.size();
  const auto result = BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &written, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || written != entry.size)
    throw CorruptAsset("asset " + std::string(entry.key) + " does not decode to its recorded size");
  return out;
}

}  // namespace ws
