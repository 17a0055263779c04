// Serves every asset of the program's embedded table through resolve_asset (path resolution, lookup, full
// decompression) and decodes the same brotli streams directly, interleaved in one run; prints the medians and
// their ratio. Exits 1 when the ratio is above the target.
#include "window_shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTarget = 1.10;

// The URL a page would request for a key: origin plus the key, escaped where resolution would otherwise cut or
// decode it.
std::string request_url(std::string_view key) {
  std::string url = "corvessa://app";
  for (unsigned char c : key) {
    if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      url += buf;
    } else {
      url.push_back(static_cast<char>(c));
    }
  }
  return url;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

volatile std::size_t g_sink = 0;

}  // namespace

int main(int argc, char** argv) {
  int reps = 9;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--reps") == 0) reps = std::max(1, std::atoi(argv[++i]));

  const ws::AssetTable& table = ws::embedded_assets();
  std::vector<ws::AssetTable::Entry> entries;
  std::vector<std::string> urls;
  std::size_t packed = 0, unpacked = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    entries.push_back(table.entry(i));
    urls.push_back(request_url(entries.back().key));
    packed += entries.back().compressed.size();
    unpacked += entries.back().size;
    const auto served = ws::resolve_asset(table, urls.back());
    if (!served || served->key != entries.back().key || served->bytes.size() != entries.back().size) {
      std::fprintf(stderr, "bench_assets: %s is not served as itself\n", urls.back().c_str());
      return 2;
    }
  }

  auto serve_all = [&] {
    std::size_t sum = 0;
    for (const auto& url : urls) {
      const auto served = ws::resolve_asset(table, url);
      sum += served->bytes.size() + (served->bytes.empty() ? 0 : served->bytes.back());
    }
    g_sink = g_sink + sum;
  };
  auto decode_all = [&] {
    std::size_t sum = 0;
    for (const auto& e : entries) {
      ws::Bytes out(e.size);
      std::size_t written = out.size();
      if (BrotliDecoderDecompress(e.compressed.size(), e.compressed.data(), &written, out.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS)
        std::abort();
      sum += written + (out.empty() ? 0 : out.back());
    }
    g_sink = g_sink + sum;
  };

  // A small table passes in microseconds: repeat it inside one timed pass until a pass takes about 50 ms.
  int loops = 1;
  for (auto start = Clock::now(); loops < (1 << 20); loops *= 2) {
    start = Clock::now();
    for (int l = 0; l < loops; ++l) decode_all();
    if (Clock::now() - start > std::chrono::milliseconds(50)) break;
  }
  auto timed = [&](auto&& pass) {
    const auto start = Clock::now();
    for (int l = 0; l < loops; ++l) pass();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / loops;
  };

  serve_all();
  decode_all();
  std::vector<double> serve_ms, plain_ms;
  for (int r = 0; r < reps; ++r) {
    // Alternate which side goes first so neither always runs on a warmer cache.
    if (r % 2 == 0) {
      serve_ms.push_back(timed(serve_all));
      plain_ms.push_back(timed(decode_all));
    } else {
      plain_ms.push_back(timed(decode_all));
      serve_ms.push_back(timed(serve_all));
    }
  }
  const double serve = median(serve_ms), plain = median(plain_ms), ratio = serve / plain;
  std::printf("embedded table: %zu assets, %.2f MB brotli, %.2f MB unpacked; %d passes of %d round(s), medians\n",
              entries.size(), packed / 1e6, unpacked / 1e6, reps, loops);
  std::printf("serve every asset (resolve + decompress): %10.3f ms per pass\n", serve);
  std::printf("plain brotli decoding of the same streams: %10.3f ms per pass\n", plain);
  std::printf("ratio serve/plain: %.3f (target <= %.2f) %s\n", ratio, kTarget, ratio <= kTarget ? "ok" : "MISSED");
  if (unpacked < 1000000)
    std::printf("note: a table this small (the fixture tree?) is dominated by the fixed cost of each request\n");
  return ratio <= kTarget ? 0 : 1;
}
