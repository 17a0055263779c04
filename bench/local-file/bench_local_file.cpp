// The page reading a 100 MiB local file through read_local_file, against the same page fetching the same bytes from
// a loopback HTTP server, in one run; and the shell's resident memory during the reads against its idle figure.
#include "support/shell_session.hpp"

#include <sys/sendfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

namespace {

using ws::test::json;

// The generated file, the Content-Length header and the byte count that run() insists on must all
// equal this figure. The generator in main writes 100 blocks of 1048576 bytes, so the two have to
// change together.
constexpr std::size_t kSize = 100u * 1048576;
constexpr double kTargetRatio = 1.5;
// One chunk in flight plus the web view's own buffers for it: "a few MiB".
constexpr double kTargetGrowthMiB = 8;

// Serves one file to every GET, with the CORS header the page's origin needs.
class FileServer {
 public:
  // The socket listens before the thread starts, so a page may connect as soon as the constructor
  // returns. The thread is started in the body, when every member it uses is already initialised.
  explicit FileServer(std::filesystem::path path) : path_(std::move(path)) {
    fd_ = ws::test::listen_loopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: stop_ is set first, then shutdown wakes the thread blocked in accept, which
  // sees either an error or the flag and returns. The join comes before the members are destroyed,
  // since serve() uses them.
  ~FileServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.document"; }

 private:
  // Connections are handled one after another, and each carries a single response. The request's
  // path is not looked at.
  void serve() {
    for (;;) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0 || stop_) {
        if (c >= 0) close(c);
        return;
      }
      std::string request;
      char buf[4096];
      // The header may arrive in several pieces, so reading goes on until the blank line that ends
      // it.
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nCache-Control: no-store\r\n"
                         "Access-Control-Allow-Origin: *\r\nConnection: close\r\nContent-Length: " +
                         std::to_string(kSize) + "\r\n\r\n";
      (void)!write(c, head.data(), head.size());
      int f = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      // sendfile advances off by what it sent, so a partial send resumes where it stopped: after 1
      // MiB, off is 1048576 and the next call asks for the remaining 99 MiB. A result of 0 or less
      // ends the response short of its Content-Length.
      off_t off = 0;
      while (f >= 0 && off < static_cast<off_t>(kSize))
        if (sendfile(c, f, &off, kSize - static_cast<std::size_t>(off)) <= 0) break;
      if (f >= 0) close(f);
      close(c);
    }
  }
  std::filesystem::path path_;
  int fd_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The shell's own process: the one running our binary with this run's private runtime folder.
pid_t find_shell(const std::string& binary, const ws::test::TempHome& home) {
  const std::string marker = "XDG_RUNTIME_DIR=" + (home.root() / "run").string();
  // The exe link in /proc holds a resolved path, so a relative or symlinked binary path has to be
  // resolved before the two can be equal.
  const auto exe = std::filesystem::canonical(binary);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::error_code ec;
    // A process may end during the scan or belong to another user; the error code turns that into
    // a skip instead of an exception.
    if (std::filesystem::read_symlink(entry.path() / "exe", ec) != exe || ec) continue;
    std::ifstream env(entry.path() / "environ", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(env)), std::istreambuf_iterator<char>());
    // Entries in environ end with a NUL. Including it in the search keeps a folder ending in "run"
    // from matching one ending in "run2".
    if (all.find(marker + '\0') != std::string::npos) return static_cast<pid_t>(std::stoi(name));
  }
  return -1;
}

// Resident memory in KiB: from "VmRSS:   51200 kB" the text after the colon parses to 51200, as
// stol skips the blanks and stops at the unit. Gives 0 when the process is gone.
long rss_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Binary messages on the channel are counted and dropped, and a null message marks the end. The
// time runs until the command's promise resolves.
const char* kShellRead = R"(
  const [readId] = args;
  const C = window.__CORVESSA__;
  let bytes = 0, ended = false;
  const ch = new C.Channel((m) => { if (m instanceof ArrayBuffer) bytes += m.byteLength; else if (m === null) ended = true; });
  const t0 = performance.now();
  await C.invoke('read_local_file', {id: 1, readId, onChunk: ch});
  return {ms: performance.now() - t0, bytes, ended};
)";

// Reads the body as a stream and drops each piece, so the page never gathers the whole file, just
// as in the shell's script. no-store keeps the HTTP cache out of the timing.
const char* kHttpRead = R"(
  const [url] = args;
  let bytes = 0;
  const t0 = performance.now();
  const r = await fetch(url, {cache: 'no-store'});
  const reader = r.body.getReader();
  for (;;) { const {done, value} = await reader.read(); if (done) break; bytes += value.byteLength; }
  return {ms: performance.now() - t0, bytes, ended: r.ok};
)";

// Sorts its own copy, so the caller's order of runs is kept. An even count averages the middle
// two: 1, 2, 3, 10 gives 2.5. Needs at least one value.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : "build/shell/corvessa";
  const int runs = std::getenv("BENCH_RUNS") ? std::atoi(std::getenv("BENCH_RUNS")) : 5;
  ws::test::XDisplay display;
  ws::test::TempHome home;
  const auto file = home.root() / "big.document";
  {
    // The fixed seed gives the same bytes in every run. The scope closes the stream, so the file
    // is complete on disk before the server and the shell open it.
    std::mt19937_64 rng(42);
    std::vector<std::uint64_t> block(1048576 / 8);
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 100; ++i) {
      for (auto& w : block) w = rng();
      out.write(reinterpret_cast<const char*>(block.data()), 1048576);
    }
  }
  FileServer server(file);
  ws::test::ShellSession shell(binary, display, home, {file.string()});
  if (!shell.wait_loaded()) {
    std::puts("local-file bench: the start page did not load");
    return 1;
  }
  const pid_t pid = find_shell(binary, home);
  if (pid < 0) {
    std::puts("local-file bench: shell process not found");
    return 1;
  }
  auto run = [&](const char* script, const std::string& arg) {
    json r = shell.run_async(script, json::array({arg}));
    // A short or unfinished read throws, so it can't enter the medians as a fast time.
    if (r["bytes"] != kSize || r["ended"] != true) throw std::runtime_error("incomplete read: " + r.dump());
    return r["ms"].get<double>();
  };
  std::vector<double> shell_ms, http_ms;
  long idle = 0, peak = 0;
  std::vector<long> after_each;
  try {
    // Warm both roads once (page cache, first-use costs), then alternate.
    run(kShellRead, "warm");
    run(kHttpRead, server.url());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Taken after the warm-up and a second's rest, so memory the shell acquires on first use
    // belongs to the idle figure and not to the growth.
    idle = rss_kib(pid);
    for (int i = 0; i < runs; ++i) {
      std::atomic<bool> stop{false};
      // Samples every 5 ms during the shell's read only. The main thread looks at peak again after
      // the join.
      std::thread sampler([&] {
        while (!stop) {
          peak = std::max(peak, rss_kib(pid));
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      });
      // Destroying a thread that is still joinable would terminate the program, so the sampler is
      // stopped and joined before the exception travels on to the outer handler.
      try {
        shell_ms.push_back(run(kShellRead, "run-" + std::to_string(i)));
      } catch (...) {
        stop = true;
        sampler.join();
        throw;
      }
      stop = true;
      sampler.join();
      after_each.push_back(rss_kib(pid));
      http_ms.push_back(run(kHttpRead, server.url()));
    }
  } catch (const std::exception& e) {
    std::printf("local-file bench: %s\n", e.what());
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long settled = rss_kib(pid);
  // With 300 ms against 200 ms the ratio is 1.5, which still meets the target. A peak 6144 KiB
  // above idle is a growth of 6 MiB.
  const double s = median(shell_ms), h = median(http_ms), ratio = s / h;
  const double growth = static_cast<double>(peak - idle) / 1024;
  std::printf("read_local_file 100 MiB: median %.1f ms (%.0f MiB/s) over %d runs\n", s, 100 / (s / 1000), runs);
  std::printf("loopback HTTP fetch 100 MiB: median %.1f ms (%.0f MiB/s) over %d runs\n", h, 100 / (h / 1000), runs);
  std::printf("ratio read_local_file / HTTP: %.2f (target <= %.1f)\n", ratio, kTargetRatio);
  std::printf("shell resident memory: idle %.1f MiB, peak during reads %.1f MiB, growth %.1f MiB (target <= %.0f)\n",
              idle / 1024.0, peak / 1024.0, growth, kTargetGrowthMiB);
  std::printf("shell resident memory after each read (MiB):");
  for (long kib : after_each) std::printf(" %.1f", kib / 1024.0);
  std::printf("; 1 s after the last: %.1f\n", settled / 1024.0);
  return ratio <= kTargetRatio && growth <= kTargetGrowthMiB ? 0 : 1;
}
