#pragma once
// The embedded asset table: every file of the web client's static build, brotli-compressed, in a CHD perfect-hash
// map keyed by its path ("/index.html", "/h/[roomId].html"). The table is constant data of the program (a blob
// written by tools/asset_table and linked in with .incbin); AssetTable is a read-only view over that blob.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

using Bytes = std::vector<std::uint8_t>;

// A stream in the table that does not decode to its recorded size. The table is generated at build time, so this
// means a broken build, never bad input from the page.
struct CorruptAsset : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AssetTable {
 public:
  // One stored entry, without decompressing it.
  struct Entry {
    std::string_view key;
    std::span<const std::uint8_t> compressed;  // a complete brotli stream
    std::size_t size = 0;                       // decompressed size
  };

  // Views a blob in the generator's format. The blob must outlive the table. Throws std::invalid_argument when
  // the blob is malformed (bad magic or version, offsets out of range).
  explicit AssetTable(std::span<const std::uint8_t> blob);

  // Decompressed bytes of the entry whose key equals `key` byte for byte, or nothing. Every hit is decompressed in
  // full; nothing is cached. Throws CorruptAsset when the stored stream does not decode.
  std::optional<Bytes> get(std::string_view key) const;

  // The raw entry for `key` (one SipHash and one comparison), or nothing.
  std::optional<Entry> find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }

  // Every entry, in table order; for tooling, tests and the benchmark.
  std::size_t size() const { return entry_count_; }
  Entry entry(std::size_t index) const;

  std::uint64_t hash_key() const { return hash_key_; }
  std::size_t displacement_count() const { return disp_count_; }

  // For a table inside the program image only: release_read() may hand its pages back to the system (they read
  // back from the file when needed again). A table in ordinary memory must never be told this.
  void release_pages_after_read() { release_pages_ = true; }
  // Hands back the table's pages when it was told to; otherwise nothing. Costly for the reads that follow (each
  // page faults back in), so the server calls it once a burst of requests is over, not after every entry.
  void release_read() const;

  // One "'sha256-<base64>'" source per JavaScript asset.
  std::vector<std::string_view> script_hashes() const;
  // Script hashes recorded for one HTML page; empty when the table carries none for it.
  std::vector<std::string_view> page_script_hashes(std::string_view html_key) const;

 private:
  struct Map {
    std::uint32_t disp_count = 0, entry_count = 0, disp_off = 0, entries_off = 0;
  };
  std::optional<std::size_t> locate(const Map& map, std::string_view key) const;
  Entry entry_of(const Map& map, std::size_t index) const;

  std::span<const std::uint8_t> blob_;
  std::uint64_t hash_key_ = 0;
  Map assets_, pages_;
  std::size_t entry_count_ = 0, disp_count_ = 0;
  std::uint32_t script_count_ = 0, scripts_off_ = 0;
  bool release_pages_ = false;
};

// Decompresses one entry. Throws CorruptAsset when the stream does not decode to exactly entry.size bytes.
Bytes decompress(const AssetTable::Entry& entry);

// The program's own table (the web build embedded at build time). Defined by the ws_embedded_assets library.
const AssetTable& embedded_assets();

// What the local origin answers for one request.
struct ResolvedAsset {
  std::string key;           // the served key, e.g. "/settings/billing.html"
  Bytes bytes;               // decompressed
  std::string content_type;  // by the served key's extension
};

// Maps a request URL (absolute on the local origin, or just a path) to the asset served for it:
// cut at the first '?' or '#', drop scheme and host, drop one trailing '/', percent-decode as UTF-8 (invalid
// sequences become U+FFFD), then try "/"+path, "/"+path+".html", "/"+path+"/index.html" and "/index.html"
// (an empty path is "index.html"). Nothing only when the table has no "/index.html" either. Leaves the table's
// pages as they are (see AssetTable::release_read).
std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view request_url);

// Percent-decodes, then reads the bytes as UTF-8: each invalid UTF-8 sequence becomes U+FFFD. A '%' not followed by
// two hex digits is kept as it is.
std::string percent_decode_utf8(std::string_view text);

// Content-Type for a key by its extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view key);

}  // namespace ws
