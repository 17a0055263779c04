// 32 PUTs of 8 MiB through the upload-session command to a loopback server (in a child process), against the same
// PUTs made by the curl program in the same run. Prints both times, their ratio and the command's resident memory
// above its idle figure.
#include "upload_session/upload_session_detail.hpp"

#include "loopback_http_server.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace us = app_lib::upload_session;

namespace {

constexpr std::size_t kChunk = 8u << 20;
constexpr int kChunks = 32;
constexpr int kRounds = 3;

// The key includes its colon, as in "VmRSS:", and the number after it is in KiB. Gives -1 when no
// line starts with the key.
long status_kib(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
  return -1;
}

// On Linux, writing 5 here sets the process's peak resident size (VmHWM) back to its current size,
// so a later reading covers only what happened since.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Both ends are inclusive, hence the minus one: range(0) is "bytes 0-8388607/268435456" and
// range(1) starts at 8388608.
std::string range(int i) {
  std::size_t first = static_cast<std::size_t>(i) * kChunk;
  return "bytes " + std::to_string(first) + "-" + std::to_string(first + kChunk - 1) + "/" +
         std::to_string(kChunk * kChunks);
}

// The chunk is lent to each call and taken back afterwards, so all 32 requests share one 8 MiB
// buffer and the caller still has it for the next round. This relies on session_request leaving
// the bytes in call.body.
double run_command(us::UploadSessionState& state, const std::string& base, std::uint16_t port, ws::Bytes& chunk) {
  us::detail::SessionEndpoint endpoint{"http", "127.0.0.1", std::to_string(port)};
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kChunks; ++i) {
    ws::CommandCall call;
    call.headers.add("x-session-url", base + "/upload/storage/v1/b/bench/o?uploadType=resumable&upload_id=bench");
    call.headers.add("x-session-method", "PUT");
    call.headers.add("x-session-content-range", range(i));
    call.body = std::move(chunk);
    auto reply = us::detail::session_request(state, call, endpoint);
    chunk = std::move(std::get<ws::Bytes>(call.body));
    // A string in the reply is an error. It ends the benchmark, so a failed upload is never timed
    // as a quick one.
    if (auto* e = std::get_if<std::string>(&reply)) {
      std::cerr << "upload failed: " << *e << "\n";
      std::exit(2);
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double run_curl(const std::string& base, const std::string& file) {
  // One curl process for all chunks, so it reuses its connection like the shell's client does.
  std::string config = file + ".curlrc";
  {
    std::ofstream out(config);
    for (int i = 0; i < kChunks; ++i) {
      // "next" separates the transfers and resets the per-transfer options, which is why each
      // block repeats all of them. The empty "Expect:" header stops curl from sending its own and
      // waiting for a 100 Continue.
      if (i) out << "next\n";
      out << "url = \"" << base << "/upload/storage/v1/b/bench/o?uploadType=resumable&upload_id=bench\"\n"
          << "upload-file = \"" << file << "\"\n"
          << "header = \"Content-Range: " << range(i) << "\"\n"
          << "header = \"Expect:\"\n"
          << "output = \"/dev/null\"\nsilent\nshow-error\n";
    }
  }
  std::string cmd = "curl --config '" + config + "'";
  // The measured time includes starting the shell and the curl process, once per round.
  auto start = std::chrono::steady_clock::now();
  int rc = std::system(cmd.c_str());
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (rc != 0) {
    std::cerr << "curl failed\n";
    std::exit(2);
  }
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string workdir = argc > 1 ? argv[1] : "/tmp";
  // The server runs in a child so that its buffers do not count towards the command's memory.
  int pipefd[2];
  // Created before the fork so that both processes hold it; the child uses it to report the port
  // its server got.
  if (pipe(pipefd) != 0) return 2;
  pid_t child = fork();
  if (child == 0) {
    close(pipefd[0]);
    upload_test::LoopbackHttpServer server(
        [](const upload_test::ReceivedRequest&) {
          return upload_test::raw_response(308, "Resume Incomplete", {{"Range", "bytes=0-99"}});
        },
        false);
    std::uint16_t port = server.port();
    if (write(pipefd[1], &port, sizeof port) != sizeof port) _exit(2);
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    // Keeps the server alive until the parent's SIGTERM ends the child.
    pause();
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies before reporting its port
  // makes the read return 0 instead of blocking for good.
  close(pipefd[1]);
  std::uint16_t port = 0;
  if (read(pipefd[0], &port, sizeof port) != sizeof port) return 2;
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  auto built = us::build_http_client(us::upload_session_client_options());
  us::UploadSessionState state{std::get<std::shared_ptr<us::HttpClient>>(built)};

  // Idle: the client built, no chunk in memory yet. The chunk the page hands over counts as the first of the two.
  long idle_kib = status_kib("VmRSS:");
  // Reset before the chunk is allocated, so its 8 MiB count towards the peak.
  reset_peak();

  const std::string file = workdir + "/upload-bench-chunk.bin";
  ws::Bytes chunk(kChunk);
  // Fills the chunk with a repeatable, varied pattern by keeping bits 24 to 31 of the product:
  // index 0 gives 0, index 1 gives 158, index 2 gives 60.
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  // The temporary stream closes at the end of the statement, so the file is complete before curl
  // reads it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(chunk.data()), chunk.size());

  std::vector<double> ours, theirs;
  // Both sides run in every round, so a slow spell of the machine is likely to touch both. Curl's
  // memory belongs to another process and stays out of the peak.
  for (int round = 0; round < kRounds; ++round) {
    ours.push_back(run_command(state, base, port, chunk));
    theirs.push_back(run_curl(base, file));
  }
  long peak_kib = status_kib("VmHWM:");
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);

  double a = median(ours), b = median(theirs);
  double ratio = a / b;
  double mib = kChunk * double(kChunks) / (1 << 20);
  long above = peak_kib - idle_kib;
  // Two chunks, 2 * 8192 = 16384 KiB: the one handed over and room for one more copy.
  long limit = 2 * static_cast<long>(kChunk / 1024);
  std::printf("upload_session_request: %d PUTs of %zu MiB, median of %d rounds: %.1f ms (%.0f MiB/s)\n", kChunks,
              kChunk >> 20, kRounds, a, mib / (a / 1000));
  std::printf("curl:                   same PUTs, one process:           %.1f ms (%.0f MiB/s)\n", b,
              mib / (b / 1000));
  std::printf("ratio (command / curl): %.2f (target at most 1.3)\n", ratio);
  std::printf("resident memory: idle %ld KiB, peak %ld KiB, %ld KiB above idle (target at most %ld KiB)\n", idle_kib,
              peak_kib, above, limit);
  bool ok = ratio <= 1.3 && above <= limit;
  std::printf("upload: %s\n", ok ? "targets met" : "TARGETS MISSED");
  std::remove(file.c_str());
  std::remove((file + ".curlrc").c_str());
  return ok ? 0 : 1;
}
