#pragma once
// Drives the real program in window tests: a private X server (optionally with a window manager), then
// WebKitWebDriver starting the program with "--automation", and the WebDriver calls the tests need.
// Header-only; link libcurl. Each test gets its own display, XDG folders and runtime folder, so tests may run in
// parallel and no launch hands over to another test's instance.
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ws::test {

using nlohmann::json;

inline std::string http(const std::string& method, const std::string& url, const std::string& body = "",
                        long* status = nullptr, long timeout_s = 120) {
  CURL* c = curl_easy_init();
  std::string out;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout_s);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  struct curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (method != "GET" && method != "DELETE") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* p, size_t s, size_t n, void* d) {
    static_cast<std::string*>(d)->append(p, s * n);
    return s * n;
  });
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
  CURLcode rc = curl_easy_perform(c);
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  if (status) *status = rc == CURLE_OK ? code : -1;
  return out;
}

// A TCP socket on 127.0.0.1 at a free port, listening; `port` receives the port.
inline int listen_loopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  listen(fd, 16);
  port = ntohs(a.sin_port);
  return fd;
}

inline int free_port() {
  int port = 0;
  close(listen_loopback(port));
  return port;
}

// Polls `done` until it holds or `limit` passes; tells whether it holds.
inline bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// What a command prints on its standard output.
inline std::string command_output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class Process {
 public:
  Process() = default;
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env_overrides,
          int keep_fd = -1) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string kv(*e);
      auto eq = kv.find('=');
      if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (auto& [k, v] : env_overrides) env[k] = v;
    std::vector<std::string> env_strings;
    for (auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (auto& s : argv_copy) args.push_back(s.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // its own group, so the tree can be ended at once
    posix_spawnattr_setpgroup(&attr, 0);
    if (keep_fd < 0) posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, args[0], &fa, &attr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
  }
  Process(Process&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
  Process& operator=(Process&& o) noexcept {
    stop();
    pid_ = o.pid_;
    o.pid_ = -1;
    return *this;
  }
  ~Process() { stop(); }
  pid_t pid() const { return pid_; }
  // False once the process has ended (it is reaped then).
  bool running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// A private X server, and openbox on it when asked.
class XDisplay {
 public:
  explicit XDisplay(bool window_manager = false) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    // The write end must survive the spawn; it is not close-on-exec.
    server_ = Process({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                      {}, fds[1]);
    close(fds[1]);
    std::string number;
    char ch;
    while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number;
    if (window_manager) {
      // A window manager that has taken over names itself on the root window. On a loaded machine openbox now and
      // then ends during its start without taking over; it is started again then.
      const std::string check = "DISPLAY=" + name_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
      const auto took_over = [&] { return command_output(check).find("window id") != std::string::npos; };
      bool up = false;
      for (int attempt = 0; attempt < 3 && !up; ++attempt) {
        wm_ = Process({"openbox"}, {{"DISPLAY", name_}});
        wait_until([&] { return took_over() || !wm_.running(); }, std::chrono::seconds(10));
        up = took_over();
      }
      if (!up) throw std::runtime_error("openbox did not start");
    }
  }
  const std::string& name() const { return name_; }

 private:
  Process server_, wm_;
  std::string name_;
};

// Temporary XDG folders for one or more runs of the program.
class TempHome {
 public:
  TempHome() {
    char tmpl[] = "/tmp/corvessa-window-XXXXXX";
    root_ = mkdtemp(tmpl);
    for (auto d : {"data", "config", "cache", "run"}) std::filesystem::create_directories(root_ / d);
    chmod((root_ / "run").c_str(), 0700);
  }
  ~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::map<std::string, std::string> env() const {
    return {{"XDG_DATA_HOME", (root_ / "data").string()}, {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"XDG_CACHE_HOME", (root_ / "cache").string()}, {"XDG_RUNTIME_DIR", (root_ / "run").string()}};
  }
  const std::filesystem::path& root() const { return root_; }

  // Waits until no program holds the single-instance lock `name` in this home's runtime folder, so the next
  // start is a first instance and not a hand-over to one still leaving.
  bool wait_instance_gone(const std::string& name) const {
    const auto lock = root_ / "run" / (name + ".lock");
    return wait_until([&] {
      int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) return true;
      bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
      ::close(fd);  // releases it again
      return free;
    });
  }

  // Whether any file under `dir` holds `needle` as UTF-8 or UTF-16LE bytes.
  bool any_file_holds(const std::filesystem::path& dir, const std::string& needle) const {
    std::string wide;
    for (char c : needle) wide += std::string{c, '\0'};
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::ifstream in(it->path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find(needle) != std::string::npos || bytes.find(wide) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::filesystem::path root_;
};

class ShellSession {
 public:
  ShellSession(const std::string& binary, const XDisplay& display, const TempHome& home,
               std::vector<std::string> extra_args = {}) {
    // WebKitWebDriver picks the program's inspector port by probing for a free one, which tests running in
    // parallel can race for; the loser never connects. A fresh driver picks a fresh port, so try again.
    std::string last_error;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (start(binary, display, home, extra_args, last_error)) return;
      driver_.stop();
    }
    throw std::runtime_error("no WebDriver session: " + last_error);
  }
  ~ShellSession() {
    if (!session_.empty()) http("DELETE", session_, "", nullptr, 10);
    driver_.stop();
  }
  ShellSession(const ShellSession&) = delete;

  // Ends the program through the session (closing its window), as a user closing it would.
  void end() {
    if (!session_.empty()) http("DELETE", session_, "", nullptr, 20);
    session_.clear();
  }

  json command(const std::string& method, const std::string& path, const json& body = json::object()) {
    json r = json::parse(http(method, session_ + path, body.dump()), nullptr, false);
    if (r.is_discarded()) throw std::runtime_error("bad WebDriver reply to " + path);
    if (r["value"].is_object() && r["value"].contains("error"))
      throw std::runtime_error(path + ": " + r["value"].dump());
    return r["value"];
  }
  json execute(const std::string& script, json args = json::array()) {
    return command("POST", "/execute/sync", {{"script", script}, {"args", args}});
  }
  // `script` is an async function body; its resolved value comes back (JSON-serialisable values only).
  json run_async(const std::string& body, json args = json::array()) {
    std::string script = "const done = arguments[arguments.length - 1]; const args = Array.from(arguments).slice(0, -1);"
                         "(async () => {" + body + "})().then((v) => done({ok: v === undefined ? null : v}),"
                         " (e) => done({error: String(e)}));";
    json r = command("POST", "/execute/async", {{"script", script}, {"args", args}});
    if (r.contains("error")) throw std::runtime_error("page: " + r["error"].get<std::string>());
    return r["ok"];
  }
  void navigate(const std::string& url) { command("POST", "/url", {{"url", url}}); }
  std::string url() { return command("GET", "/url").get<std::string>(); }
  // Waits for the start document to finish loading.
  bool wait_loaded(const std::string& url_prefix = "corvessa://app/") {
    for (int i = 0; i < 200; ++i) {
      try {
        json ready = execute("return [location.href, document.readyState];");
        if (ready[0].get<std::string>().rfind(url_prefix, 0) == 0 && ready[1] == "complete") return true;
      } catch (const std::exception&) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  // WebKitWebDriver probes for a free inspector port and the program starts listening on it a moment later; a
  // test starting in parallel can probe the same port in between and then drive the other test's program. Sessions
  // therefore start one at a time across the test processes; once a program listens, no probe picks its port.
  struct StartLock {
    int fd;
    StartLock() : fd(::open((std::filesystem::temp_directory_path() / "corvessa-webdriver-start.lock").c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
      if (fd >= 0) ::flock(fd, LOCK_EX);
    }
    ~StartLock() {
      if (fd >= 0) ::close(fd);
    }
    StartLock(const StartLock&) = delete;
  };

  bool start(const std::string& binary, const XDisplay& display, const TempHome& home,
             const std::vector<std::string>& extra_args, std::string& error) {
    StartLock one_at_a_time;
    port_ = free_port();
    auto env = home.env();
    env["DISPLAY"] = display.name();
    driver_ = Process({"WebKitWebDriver", "--port=" + std::to_string(port_)}, env);
    base_ = "http://127.0.0.1:" + std::to_string(port_);
    for (int i = 0; i < 100; ++i) {
      long status = 0;
      http("GET", base_ + "/status", "", &status, 2);
      if (status == 200) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> args{"--automation"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    json caps = {{"capabilities",
                  {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", args}}}}}}}};
    long status = 0;
    json reply = json::parse(http("POST", base_ + "/session", caps.dump(), &status, 45), nullptr, false);
    if (reply.is_discarded() || !reply["value"].is_object() || !reply["value"].contains("sessionId")) {
      error = status < 0 ? "timed out" : reply.dump();
      return false;
    }
    session_ = base_ + "/session/" + reply["value"]["sessionId"].get<std::string>();
    http("POST", session_ + "/timeouts", json{{"script", 90000}}.dump());
    return true;
  }

  Process driver_;
  int port_ = 0;
  std::string base_, session_;
};

// X11 windows on a display, through xdotool. Returns the output lines.
inline std::vector<std::string> xdotool(const XDisplay& display, const std::string& args) {
  std::string cmd = "DISPLAY=" + display.name() + " xdotool " + args + " 2>/dev/null";
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return lines;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) {
    std::string l(buf);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    lines.push_back(l);
  }
  pclose(p);
  return lines;
}

}  // namespace ws::test
