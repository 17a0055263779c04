/*
 * Accepts connections on a port the system picks and answers each request with the exact string
 * its Responder returns. The constructor listens before starting the accept thread, so base_url()
 * works at once. The accept loop gives each socket to a serve() thread, which reads the head and
 * body, calls the responder, logs the request and sends the answer. The log, sockets and threads
 * are shared under mu_. The responder runs outside that lock and possibly on several threads at
 * once, so it must guard its own state. Destruction wakes the threads by shutting their sockets
 * down, then joins them.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: one thread per connection, keep-alive, request
// bodies by Content-Length, and answers written by the test as raw text so any header layout can be produced.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace upload_test {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  // Set from Content-Length even when the body itself is not kept.
  std::size_t body_size = 0;
  std::string body;  // kept only when the server was asked to keep bodies

  // Ignores letter case and returns the first match. The sizes are compared first because
  // std::equal reads as many characters of name as n has.
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
      if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          }))
        return v;
    }
    return std::nullopt;
  }
};

// Returns the whole raw response (status line, headers, blank line, body).
using Responder = std::function<std::string(const ReceivedRequest&)>;

// Adds Content-Length itself, so headers should not contain one; the body "hi" gives
// "Content-Length: 2". A responder that needs another layout returns its own text.
inline std::string raw_response(int status, const std::string& reason,
                                const std::vector<std::pair<std::string, std::string>>& headers,
                                const std::string& body = "") {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const auto& [n, v] : headers) out += n + ": " + v + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  return out;
}

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(Responder responder, bool keep_bodies = true)
      : responder_(std::move(responder)), keep_bodies_(keep_bodies) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~LoopbackHttpServer() {
    // Set before the shutdown, so the accept loop takes its failed accept() as the end and does
    // not retry.
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    // Joined before the thread list is taken, so no connection thread can be added after the swap.
    acceptor_.join();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mu_);
      for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
      // Taken out under the lock but joined without it: each thread locks mu_ in finish() and
      // would deadlock otherwise.
      threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
  }

  std::uint16_t port() const { return port_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<ReceivedRequest> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }
  std::size_t connections() const { return connections_; }

 private:
  void accept_loop() {
    while (!stopping_) {
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      ++connections_;
      // The socket and its thread are added under one lock, so the destructor sees both or
      // neither. Finished threads stay in the list until then.
      std::lock_guard lock(mu_);
      open_fds_.push_back(fd);
      threads_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void serve(int fd) {
    std::string buffer;
    std::vector<char> chunk(1 << 20);
    auto fill = [&]() -> bool {
      ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
      if (n <= 0) return false;
      buffer.append(chunk.data(), static_cast<std::size_t>(n));
      return true;
    };
    while (true) {
      std::size_t end;
      // Searches everything received so far, as the blank line may be split between two receives.
      while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!fill()) return finish(fd);
      ReceivedRequest req = parse_head(buffer.substr(0, end));
      buffer.erase(0, end + 4);
      std::size_t length = 0;
      if (auto cl = req.header("content-length")) length = std::stoull(*cl);
      // Count the body without holding more than one receive buffer when bodies are not kept.
      std::size_t have = std::min(length, buffer.size());
      if (keep_bodies_) req.body.assign(buffer, 0, have);
      // What is left after the body is the start of the next request on this connection.
      buffer.erase(0, have);
      while (have < length) {
        // Asks for no more than the body still lacks, so bytes of a following request are not
        // taken into this one.
        ssize_t n = ::recv(fd, chunk.data(), std::min(chunk.size(), length - have), 0);
        if (n <= 0) return finish(fd);
        if (keep_bodies_) req.body.append(chunk.data(), static_cast<std::size_t>(n));
        have += static_cast<std::size_t>(n);
      }
      req.body_size = length;
      std::string answer = responder_(req);
      {
        std::lock_guard lock(mu_);
        // Logged before the answer is sent, so a client that has its answer can count on finding
        // the request in requests().
        requests_.push_back(std::move(req));
      }
      if (answer.empty()) return finish(fd);  // a responder that answers nothing drops the connection
      std::size_t sent = 0;
      while (sent < answer.size()) {
        // send() may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a SIGPIPE that would end the process.
        ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return finish(fd);
        sent += static_cast<std::size_t>(n);
      }
    }
  }

  // Removes and closes under one lock, so the destructor cannot shut down a descriptor number that
  // has since been reused.
  void finish(int fd) {
    std::lock_guard lock(mu_);
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
    ::close(fd);
  }

  static ReceivedRequest parse_head(const std::string& head) {
    ReceivedRequest req;
    std::size_t pos = head.find("\r\n");
    std::string line = head.substr(0, pos);
    auto sp1 = line.find(' ');
    auto sp2 = line.find(' ', sp1 + 1);
    req.method = line.substr(0, sp1);
    // For "GET /latest.json HTTP/1.1" the spaces are at 3 and 16, so the target is the 12
    // characters from 4.
    req.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    while (pos != std::string::npos && pos + 2 < head.size()) {
      auto next = head.find("\r\n", pos + 2);
      std::string h = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
      auto colon = h.find(':');
      if (colon != std::string::npos) {
        auto value = h.substr(colon + 1);
        // A value of blanks only becomes empty, since npos erases all of it.
        value.erase(0, value.find_first_not_of(" \t"));
        req.headers.emplace_back(h.substr(0, colon), value);
      }
      pos = next;
    }
    return req;
  }

  Responder responder_;
  bool keep_bodies_;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  std::thread acceptor_;
  // Mutable so that the const requests() can lock it.
  mutable std::mutex mu_;
  std::vector<std::thread> threads_;
  std::vector<int> open_fds_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace upload_test
