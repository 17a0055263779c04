/*
 * Turns a directory of files into one binary blob in which a key leads straight to its compressed
 * bytes. collect_files supplies the sorted files; build_table compresses them on a pool of
 * threads, gets a slot for each key from build_chd and writes the header, the fixed-size sections
 * and the data pool. build_chd runs try_layout with one hash key after another until a layout
 * fits. An index into the files vector ties keys, compressed buffers and slots together, so that
 * vector must keep its order throughout build_table.
 */
#include "generator.hpp"

#include "asset_siphash.hpp"
#include "asset_table_format.hpp"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace asset_table {
namespace layout = ws::asset_format;
namespace fs = std::filesystem;

namespace {

// A larger value stores fewer displacement pairs, but more keys must then find free slots
// together, which makes the search longer.
constexpr std::size_t kKeysPerBucket = 5;

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Hash keys are drawn from a fixed SplitMix64 sequence, so a build is reproducible.
std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Splits the keys into buckets, then looks for a displacement pair per bucket that sends all its
// members to free slots. Returns false as soon as one bucket has no such pair; `out` is then
// partly filled, and the next call resets it.
bool try_layout(const std::vector<std::string_view>& keys, std::uint64_t hash_key, ChdLayout& out) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  // Rounds up: 11 keys give (11 + 4) / 5 = 3 buckets, and a single key still gets one.
  const auto bucket_count = static_cast<std::uint32_t>((keys.size() + kKeysPerBucket - 1) / kKeysPerBucket);
  std::vector<layout::ChdHashes> hashes;
  hashes.reserve(n);
  std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto h = ws::siphash::sip13_128(keys[i], 0, hash_key);
    hashes.push_back(layout::chd_hashes(h.h1, h.h2));
    buckets[hashes.back().g % bucket_count].push_back(i);
  }
  // Big buckets go first, while most slots are free, because they need several at once; single-key
  // buckets can take whatever is left. The stable sort keeps equal sizes in bucket order, so the
  // layout does not depend on the library's sort.
  std::vector<std::uint32_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return buckets[a].size() > buckets[b].size(); });

  out.hash_key = hash_key;
  out.displacements.assign(bucket_count, {0, 0});
  constexpr std::uint32_t kFree = UINT32_MAX;
  out.slots.assign(n, kFree);
  // Slots tried for the current bucket are marked with the attempt number, so a failed attempt needs no clean-up.
  std::vector<std::uint64_t> tried(n, 0);
  // Incremented before use, so the first attempt is 1 and never matches the zeros in `tried`.
  std::uint64_t attempt = 0;
  std::vector<std::uint32_t> placed;
  for (std::uint32_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool done = false;
    // Pairs run (0,0), (0,1) and so on, at most n * n per bucket: 9 attempts for 3 keys.
    for (std::uint32_t d1 = 0; d1 < n && !done; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !done; ++d2) {
        ++attempt;
        placed.clear();
        bool fits = true;
        for (std::uint32_t k : members) {
          const std::uint32_t slot = layout::chd_slot(hashes[k], d1, d2, n);
          // The first test finds slots taken by earlier buckets, the second finds two members of
          // this bucket landing on the same slot.
          if (out.slots[slot] != kFree || tried[slot] == attempt) {
            fits = false;
            break;
          }
          tried[slot] = attempt;
          placed.push_back(slot);
        }
        if (!fits) continue;
        // Slots are claimed only once the whole bucket fits. Both lists were filled in the same
        // order, so placed[j] belongs to members[j].
        for (std::size_t j = 0; j < members.size(); ++j) out.slots[placed[j]] = members[j];
        out.displacements[b] = {d1, d2};
        done = true;
      }
    }
    if (!done) return false;
  }
  return true;
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& in, int quality, std::string_view key) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(in.size()) + 16);
  // Passed in as the buffer's capacity and overwritten by brotli with the number of bytes written.
  std::size_t size = out.size();
  // The mode only tunes the encoder; a decoder needs no matching setting. Suffixes are compared
  // case-sensitively.
  const bool text = ends_with(key, ".html") || ends_with(key, ".js") || ends_with(key, ".css") ||
                    ends_with(key, ".json") || ends_with(key, ".svg") || ends_with(key, ".txt") ||
                    ends_with(key, ".map");
  if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                             in.size(), in.data(), &size, out.data()))
    throw std::runtime_error("brotli could not compress " + std::string(key));
  out.resize(size);
  return out;
}

// Writes little-endian, so 0x01020304 is stored as 04 03 02 01. The value arrives as 64 bits so
// that an oversized offset or length throws instead of being cut short. The four bytes at `at`
// must already exist.
void put_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) {
  if (v > UINT32_MAX) throw std::runtime_error("asset table larger than 4 GiB");
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<SourceFile> collect_files(const fs::path& root) {
  if (!fs::is_directory(root)) throw std::runtime_error("not a directory: " + root.string());
  std::vector<SourceFile> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    SourceFile file;
    file.key = "/" + fs::relative(item.path(), root).generic_string();
    std::ifstream in(item.path(), std::ios::binary);
    file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + item.path().string());
    files.push_back(std::move(file));
  }
  // Directory iteration has no specified order; sorting keeps it from affecting the table.
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  return files;
}

ChdLayout build_chd(const std::vector<std::string_view>& keys) {
  ChdLayout out;
  if (keys.empty()) return out;
  std::uint64_t state = 0x636f727665737361ULL;
  // Equal keys hash alike under every hash key, so they share a bucket and collide in each
  // attempt; duplicates therefore use up all the rounds and end in the throw below.
  for (int round = 0; round < 1000; ++round) {
    if (try_layout(keys, splitmix64(state), out)) return out;
  }
  throw std::runtime_error("no perfect hash found (are the keys distinct?)");
}

std::string script_hash(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  // The encoded length includes the terminating null: 32 digest bytes become 44 characters, and
  // the returned text has 53 with its prefix and quotes.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

std::vector<std::uint8_t> build_table(const std::vector<SourceFile>& files, const Options& options) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
  // Keeps the 32-bit key count in try_layout exact and each key index below its free-slot marker.
  if (files.size() > UINT32_MAX / 2) throw std::runtime_error("too many assets");

  // Compress on every core, biggest files first so no thread is left with the shared bundle at the end.
  std::vector<std::vector<std::uint8_t>> compressed(files.size());
  std::vector<std::size_t> by_size(files.size());
  std::iota(by_size.begin(), by_size.end(), std::size_t{0});
  std::sort(by_size.begin(), by_size.end(),
            [&](std::size_t a, std::size_t b) { return files[a].bytes.size() > files[b].bytes.size(); });
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mu;
  // hardware_concurrency may return 0, hence the minimum of one thread.
  const unsigned threads = std::max(1u, options.threads ? options.threads : std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::min<std::size_t>(threads, files.size()); ++t) {
    pool.emplace_back([&] {
      // fetch_add hands each position to exactly one thread, and each thread writes only that
      // file's preallocated element, so the results need no lock and do not depend on timing.
      for (std::size_t i; (i = next.fetch_add(1)) < by_size.size();) {
        try {
          const auto& f = files[by_size[i]];
          compressed[by_size[i]] = compress(f.bytes, options.quality, f.key);
        } catch (...) {
          // An exception leaving a thread function would terminate the process. The first one is
          // kept for the calling thread, and the workers go on with the remaining files.
          std::lock_guard lock(failure_mu);
          if (!failure) failure = std::current_exception();
        }
      }
    });
  }
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);

  // Views into the files' own strings, pushed in file order, so an index in chd.slots is also an
  // index into `files` and `compressed`.
  std::vector<std::string_view> keys;
  for (const auto& f : files) keys.push_back(f.key);
  const ChdLayout chd = build_chd(keys);

  std::vector<std::string> scripts;
  for (const auto& f : files)
    if (ends_with(f.key, ".js")) scripts.push_back(script_hash(f.bytes));

  // Fixed-size sections first, then the pool of keys, values and texts.
  std::vector<std::uint8_t> blob(layout::kHeaderSize);
  // Both helpers return offsets rather than pointers, because later growth may move the blob's
  // storage.
  auto reserve = [&](std::size_t bytes) {
    const std::size_t at = blob.size();
    blob.resize(at + bytes);
    return at;
  };
  auto append = [&](const void* data, std::size_t size) {
    const std::size_t at = blob.size();
    blob.insert(blob.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    return at;
  };
  const std::size_t disp_off = reserve(chd.displacements.size() * layout::kDisplacementSize);
  const std::size_t entries_off = reserve(files.size() * layout::kEntrySize);
  const std::size_t scripts_off = reserve(scripts.size() * layout::kScriptSize);
  for (std::size_t b = 0; b < chd.displacements.size(); ++b) {
    put_u32(blob, disp_off + b * layout::kDisplacementSize, chd.displacements[b].first);
    put_u32(blob, disp_off + b * layout::kDisplacementSize + 4, chd.displacements[b].second);
  }
  // Entries are stored by slot, not by file order. Each holds five words: key offset and length,
  // compressed offset and length, and the uncompressed size.
  for (std::size_t slot = 0; slot < chd.slots.size(); ++slot) {
    const std::size_t i = chd.slots[slot];
    const std::size_t e = entries_off + slot * layout::kEntrySize;
    put_u32(blob, e, append(files[i].key.data(), files[i].key.size()));
    put_u32(blob, e + 4, files[i].key.size());
    put_u32(blob, e + 8, append(compressed[i].data(), compressed[i].size()));
    put_u32(blob, e + 12, compressed[i].size());
    put_u32(blob, e + 16, files[i].bytes.size());
  }
  for (std::size_t s = 0; s < scripts.size(); ++s) {
    put_u32(blob, scripts_off + s * layout::kScriptSize, append(scripts[s].data(), scripts[s].size()));
    put_u32(blob, scripts_off + s * layout::kScriptSize + 4, scripts[s].size());
  }

  std::copy(layout::kMagic.begin(), layout::kMagic.end(), blob.begin());
  put_u32(blob, layout::kOffVersion, layout::kVersion);
  // The total size is final only here, after the last append.
  put_u32(blob, layout::kOffBlobSize, blob.size());
  for (int i = 0; i < 8; ++i) blob[layout::kOffHashKey + i] = static_cast<std::uint8_t>(chd.hash_key >> (8 * i));
  put_u32(blob, layout::kOffAssetMap, chd.displacements.size());
  put_u32(blob, layout::kOffAssetMap + 4, files.size());
  put_u32(blob, layout::kOffAssetMap + 8, disp_off);
  put_u32(blob, layout::kOffAssetMap + 12, entries_off);
  // No content security policy is configured, so no page carries hashes: the page map stays empty.
  put_u32(blob, layout::kOffPageMap, 0);
  put_u32(blob, layout::kOffPageMap + 4, 0);
  put_u32(blob, layout::kOffPageMap + 8, layout::kHeaderSize);
  put_u32(blob, layout::kOffPageMap + 12, layout::kHeaderSize);
  put_u32(blob, layout::kOffScripts, scripts.size());
  put_u32(blob, layout::kOffScripts + 4, scripts_off);
  return blob;
}

}  // namespace asset_table
