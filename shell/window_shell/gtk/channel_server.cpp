// The channel connections' loopback server: plain sockets, one thread per connection (a page holds one per open
// channel), each message written straight from the sender's buffer as one WebSocket message.
#include "channel_server.hpp"

#include <glib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace ws::gtk {

namespace {

// Bounded so that the kernel, not this process, holds the message on its way.
constexpr int kSendBuffer = 2 << 20;
// Checked before each read of up to 4096 bytes, so a head without its blank line can reach 16384 +
// 4096 = 20480 bytes before it is refused.
constexpr std::size_t kMaxRequestHead = 16 * 1024;
// Used twice as a receive timeout: for the opening request, and for the page's answer to our close
// frame. In between, serve() sets the timeout to zero, which means no limit.
constexpr int kHandshakeSeconds = 10;
// Each connection costs a thread, so this also bounds the threads. Finished connections count
// until reap() has removed them.
constexpr std::size_t kMaxConnections = 64;
// The page's acknowledgements and closing frames are tiny; anything bigger is not our page.
constexpr std::size_t kMaxClientFrame = 125;
// Messages written but not yet taken by the page: one it handles, one on its way. Like a page that asks for the
// next message once it has one, the sender's blocking reader stays at most two messages ahead of the page.
constexpr int kAhead = 2;
constexpr std::uint8_t kOpText = 0x1, kOpBinary = 0x2, kOpClose = 0x8, kOpPing = 0x9, kOpPong = 0xA;

// Writes every piece, in order, as one stream of bytes.
bool send_all(int fd, std::initializer_list<std::span<const std::uint8_t>> pieces) {
  // Room for four non-empty pieces; the callers here pass one or two. Empty pieces are skipped, so
  // a frame without payload goes out as its head alone.
  iovec iov[4];
  int count = 0;
  for (auto p : pieces)
    if (!p.empty() && count < 4) iov[count++] = {const_cast<std::uint8_t*>(p.data()), p.size()};
  iovec* next = iov;
  while (count > 0) {
    msghdr msg{};
    msg.msg_iov = next;
    msg.msg_iovlen = static_cast<decltype(msg.msg_iovlen)>(count);
    ssize_t w = sendmsg(fd, &msg, MSG_NOSIGNAL);  // a page gone mid-write is an error here, not SIGPIPE
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    auto left = static_cast<std::size_t>(w);
    // sendmsg may take only part of the data. With pieces of 4 and 1000 bytes and w = 300, the
    // first piece is finished, left becomes 296, and the second continues at offset 296 with 704
    // bytes to go.
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  return true;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool send_text(int fd, std::string_view text) { return send_all(fd, {bytes_of(text)}); }

// Fills exactly n bytes or fails. End of stream, a socket error and an expired SO_RCVTIMEO all
// give false, and bytes already read are lost, so the connection cannot be used for framing
// afterwards.
bool recv_all(int fd, std::uint8_t* out, std::size_t n) {
  while (n > 0) {
    ssize_t r = recv(fd, out, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    out += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

// One unfragmented server frame (servers do not mask).
bool write_frame(int fd, std::uint8_t opcode, std::span<const std::uint8_t> payload) {
  // 0x80 is the FIN bit: the message is complete in this one frame.
  std::uint8_t head[10] = {static_cast<std::uint8_t>(0x80 | opcode)};
  std::size_t head_len = 2;
  const std::uint64_t len = payload.size();
  // The shortest length form that fits, big-endian: 100 bytes put 100 in the second byte, 300
  // bytes give 126, 0x01, 0x2c, and 65536 bytes give 127 and eight length bytes.
  if (len < 126) {
    head[1] = static_cast<std::uint8_t>(len);
  } else if (len <= 0xffff) {
    head[1] = 126;
    head[2] = static_cast<std::uint8_t>(len >> 8);
    head[3] = static_cast<std::uint8_t>(len);
    head_len = 4;
  } else {
    head[1] = 127;
    for (int i = 0; i < 8; ++i) head[2 + i] = static_cast<std::uint8_t>(len >> (8 * (7 - i)));
    head_len = 10;
  }
  return send_all(fd, {{head, head_len}, payload});
}

// One frame from the page: small, masked as every client frame must be. Its payload is not needed.
bool read_frame(int fd, std::uint8_t& opcode) {
  std::uint8_t head[2];
  if (!recv_all(fd, head, 2)) return false;
  opcode = head[0] & 0x0f;
  // The low seven bits hold the length. The values 126 and 127 announce a longer length field, and
  // as both exceed kMaxClientFrame, the check below refuses them and no extended length has to be
  // parsed.
  const std::size_t len = head[1] & 0x7f;
  if (!(head[1] & 0x80) || !(head[0] & 0x80) || len > kMaxClientFrame) return false;
  // Four mask bytes, then the payload. They are read though unused, so that the next read starts
  // at a frame boundary.
  std::uint8_t rest[4 + kMaxClientFrame];
  return recv_all(fd, rest, 4 + len);
}

// Waits for the page's acknowledgement of the last message; false when the page closed or broke the connection.
bool read_ack(int fd) {
  // Pings are answered and stray pongs skipped until a text or binary frame arrives; its content
  // is not looked at, the frame itself is the acknowledgement.
  for (;;) {
    std::uint8_t opcode = 0;
    if (!read_frame(fd, opcode)) return false;
    if (opcode == kOpText || opcode == kOpBinary) return true;
    if (opcode == kOpPing && !write_frame(fd, kOpPong, {})) return false;
    if (opcode != kOpPing && opcode != kOpPong) return false;  // a close, or a frame the page never sends
  }
}

std::string lower(std::string_view s) {
  std::string out(s);
  // Taking unsigned char matters: std::tolower is undefined for the negative values a plain char
  // can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Turns "my%20win" into "my win". A '%' without two hex digits after it makes the whole text
// invalid rather than being kept as it stands.
std::optional<std::string> percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= s.size()) return std::nullopt;
    // The end pointer is compared too, because from_chars accepts "4" out of "4z" and would report
    // success after one digit.
    auto [end, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, value, 16);
    if (ec != std::errc() || end != s.data() + i + 3) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

struct Request {
  std::string method, target;
  std::map<std::string, std::string> headers;  // names in lower case
  // On a repeated name the map keeps the first value and repeated_header is set; serve() refuses
  // such requests.
  bool repeated_header = false;
  std::optional<std::string> header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

// Reads until the blank line that ends the head. Bytes received after it are dropped, so a client
// must wait for the 101 answer before it sends frames.
std::optional<Request> read_request(int fd) {
  std::string head;
  char buf[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > kMaxRequestHead) return std::nullopt;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    head.append(buf, static_cast<std::size_t>(n));
  }
  // The last header loses its line break here, which is why the parsing below also accepts a line
  // that ends with the text.
  head.resize(head.find("\r\n\r\n"));
  Request r;
  std::string_view rest(head);
  auto line_end = rest.find("\r\n");
  std::string_view line = rest.substr(0, line_end);
  rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 2);
  // The target is what lies between the first and the last space. With no space, or just one,
  // there is no separate version and the request is refused.
  auto sp1 = line.find(' '), sp2 = line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1 || !line.substr(sp2 + 1).starts_with("HTTP/1.")) return std::nullopt;
  r.method = std::string(line.substr(0, sp1));
  r.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  while (!rest.empty()) {
    auto end = rest.find("\r\n");
    std::string_view h = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    auto colon = h.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto [it, fresh] = r.headers.emplace(lower(trim(h.substr(0, colon))), std::string(trim(h.substr(colon + 1))));
    if (!fresh) r.repeated_header = true;
  }
  return r;
}


// An answer without a body. The socket is not closed here; the connection's thread does that once
// serve() returns.
void respond(int fd, int status, std::string_view reason) {
  send_text(fd, "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                    "\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n");
}

// Splits a header value at commas, trims the items and drops empty ones: "a, ,b" gives "a" and
// "b".
std::vector<std::string> comma_list(std::string_view value) {
  std::vector<std::string> out;
  while (!value.empty()) {
    auto comma = value.find(',');
    if (auto item = trim(value.substr(0, comma)); !item.empty()) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return out;
}

// The handshake proof of RFC 6455: the base64 form of the SHA-1 digest of the client's key, as
// sent, followed by a fixed GUID. Browsers refuse the connection if it does not match.
std::string websocket_accept(const std::string& key) {
  static constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  const std::string input = key + std::string(kGuid);
  GChecksum* sha1 = g_checksum_new(G_CHECKSUM_SHA1);
  g_checksum_update(sha1, reinterpret_cast<const guchar*>(input.data()), static_cast<gssize>(input.size()));
  guint8 digest[20];
  // In and out: the buffer's size going in, the digest's length coming back.
  gsize digest_len = sizeof digest;
  g_checksum_get_digest(sha1, digest, &digest_len);
  g_checksum_free(sha1);
  gchar* encoded = g_base64_encode(digest, digest_len);
  std::string out(encoded);
  g_free(encoded);
  return out;
}

}  // namespace

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how much of a guess was right. Different lengths return at once.
bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// ---- ChannelStream ----

bool ChannelStream::put(bool json, std::span<const std::uint8_t> data, bool may_wait) {
  // Hands one message to pump() through the single slot. True means written to the socket when
  // may_wait is set, but just queued when it is not; neither means that the page has handled it.
  std::unique_lock lock(mu_);
  if (!may_wait) {
    if (slot_ || gone_ || released_) return false;
    slot_.emplace();
    slot_->json = json;
    // This caller does not stay until the write, so the bytes are copied, and the view must point
    // at the copy in the slot, not at the caller's data.
    slot_->owned.assign(data.begin(), data.end());
    slot_->view = slot_->owned;
    ++sent_;
    cv_.notify_all();
    return true;
  }
  // Several senders may wait here; whoever finds the slot empty first takes it.
  cv_.wait(lock, [&] { return !slot_ || gone_ || released_; });
  if (gone_ || released_) return false;
  slot_ = Message{json, data, {}};
  // Sends are numbered from sent_ and pump() counts written_ in the same order, so written_ >=
  // mine says that this message is out, even if later ones followed.
  const auto mine = ++sent_;
  cv_.notify_all();
  // The slot points into the caller's buffer: leave only once the writer is done with it.
  cv_.wait(lock, [&] { return written_ >= mine || (gone_ && !writing_); });
  // Tested before giving up: a message written just before the stream went down still counts as
  // sent. Otherwise the slot is cleared, since it must not keep a view of a buffer the caller is
  // about to reuse.
  if (written_ >= mine) return true;
  if (slot_ && !writing_) slot_.reset();
  return false;
}

// Succeeds once per stream, so two commands cannot both send on the same channel.
bool ChannelStream::claim() {
  std::lock_guard lock(mu_);
  if (claimed_ || gone_) return false;
  claimed_ = true;
  return true;
}

// The orderly end: new sends fail, but a message already in the slot is still written, and then
// pump() sends the close frame.
void ChannelStream::release() {
  {
    std::lock_guard lock(mu_);
    released_ = true;
  }
  cv_.notify_all();
}

// Ends the stream if no one has claimed it; a claimed one is left to its holder. Both are decided
// under one lock, so a claim cannot slip in between.
void ChannelStream::release_unclaimed() {
  {
    std::lock_guard lock(mu_);
    if (claimed_) return;
    released_ = true;
  }
  cv_.notify_all();
}

// The abrupt end: a message not yet being written is discarded and no close frame is sent.
void ChannelStream::drop() {
  {
    std::lock_guard lock(mu_);
    gone_ = true;
    // While a write runs, pump() reads from the slot without the lock, so the slot is left for it
    // to clear.
    if (!writing_) slot_.reset();
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);  // a write or a wait the page no longer answers returns now
  }
  cv_.notify_all();
}

std::uint64_t ChannelStream::sent() const {
  std::lock_guard lock(mu_);
  return sent_;
}

// True as soon as the stream is dropped, even if pump() has not returned yet.
bool ChannelStream::over() const {
  std::lock_guard lock(mu_);
  return over_ || gone_;
}

// Ties the stream to one socket for good: a second connection for the same channel is refused,
// also after the first has ended.
bool ChannelStream::attach(int fd) {
  std::lock_guard lock(mu_);
  if (attached_ || gone_) return false;
  attached_ = true;
  fd_ = fd;
  return true;
}

// Runs on the connection's thread until the stream ends. The lock is released around each socket
// operation, so senders can queue and drop() can shut the socket down meanwhile.
void ChannelStream::pump() {
  std::unique_lock lock(mu_);
  const int fd = fd_;
  int unacknowledged = 0;
  for (;;) {
    cv_.wait(lock, [&] { return slot_ || gone_ || released_; });
    if (gone_) break;
    // A waiting message goes before the close: the close frame is chosen when the stream is
    // released and the slot is empty.
    const bool message = slot_.has_value();
    const std::uint8_t opcode = !message ? kOpClose : slot_->json ? kOpText : kOpBinary;
    static constexpr std::uint8_t kNormalClosure[2] = {0x03, 0xe8};  // 1000
    const auto view = message ? slot_->view : std::span<const std::uint8_t>(kNormalClosure);
    // Set before unlocking: it tells put() to stay and drop() to leave the slot alone while its
    // bytes are being read.
    writing_ = true;
    lock.unlock();
    bool ok = write_frame(fd, opcode, view);
    lock.lock();
    writing_ = false;
    if (!message) {
      lock.unlock();
      // The closing handshake: the page answers with its own close frame, soon.
      timeval timeout{kHandshakeSeconds, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      std::uint8_t answer = 0;
      // Acknowledgements still on their way come first and are skipped. A failed read, a timeout
      // included, ends the wait as well.
      while (ok && read_frame(fd, answer) && answer != kOpClose) {
      }
      lock.lock();
      break;
    }
    // Frees the slot for the next sender and counts the message in the same locked step, then
    // wakes both kinds of waiters in put().
    slot_.reset();
    if (ok) ++written_;
    cv_.notify_all();
    // With kAhead at 2, the first message is written without waiting. The second brings the count
    // to 2, one acknowledgement is awaited and the count falls to 1, so from then on each message
    // waits for one acknowledgement.
    if (ok && ++unacknowledged == kAhead) {
      // The sender readies its next message meanwhile; it is written once the page took the oldest one.
      lock.unlock();
      ok = read_ack(fd);
      lock.lock();
      --unacknowledged;
    }
    if (!ok) {
      gone_ = true;  // the page stopped reading: every later send fails
      break;
    }
  }
  over_ = true;
  // The connection's thread closes the descriptor soon after; a later drop() must not shut down a
  // number that may by then belong to another socket.
  fd_ = -1;
  cv_.notify_all();
}

// ---- ChannelServer ----

ChannelServer::ChannelServer(std::string token, std::string origin, Protocols protocols)
    : token_(std::move(token)), origin_(std::move(origin)), protocols_(std::move(protocols)) {}

// Stops in order: refuse new streams, wake the connection threads, end the acceptor, then join the
// connections. With the acceptor gone, no connection can be added to the list while it is emptied.
ChannelServer::~ChannelServer() {
  std::list<Connection> connections;
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    // Needed besides the socket shutdown below: a pump() waiting for a message sleeps on its
    // condition variable and would not notice the socket.
    for (auto& [key, stream] : declared_) stream->drop();
    declared_.clear();
    for (auto& c : connections_)
      if (c.fd >= 0) shutdown(c.fd, SHUT_RDWR);
  }
  // Makes the blocked accept4 fail so that the acceptor returns; the descriptor is closed after
  // the join, while no thread uses it any more.
  if (listen_fd_ >= 0) shutdown(listen_fd_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
  {
    // The threads are joined without the lock, since each takes mu_ on its way out. Splicing moves
    // the list nodes without copying, so the Connection pointers the threads hold stay valid.
    std::lock_guard lock(mu_);
    connections.splice(connections.end(), connections_);
  }
  for (auto& c : connections)
    if (c.thread.joinable()) c.thread.join();
}

// Returns an error text, or nothing on success. A second call while listening does nothing; after
// a failure listen_fd_ is unset, so it can be tried again.
std::optional<std::string> ChannelServer::start() {
  if (listen_fd_ >= 0) return std::nullopt;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string("cannot open the channel socket: ") + std::strerror(errno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port is left at zero, so the kernel picks a free one, and getsockname reads it back into
  // the same address.
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    // Built before close(), which may overwrite errno.
    std::string error = std::string("cannot listen for channels: ") + std::strerror(errno);
    close(fd);
    return error;
  }
  // Both fields are set before the thread starts, because accept_loop() and serve() read them
  // without the lock.
  listen_fd_ = fd;
  port_ = ntohs(a.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
  return std::nullopt;
}

// Meaningful after start() has succeeded, as the port is not known before. The page appends the
// label and the channel id.
std::string ChannelServer::base_url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/channel/"; }

// Must come before the page connects, as serve() refuses an unknown channel. Declaring the same
// label and id again replaces the entry without dropping the earlier stream.
void ChannelServer::declare(const std::string& label, std::uint64_t id, std::shared_ptr<ChannelStream> stream) {
  std::lock_guard lock(mu_);
  if (stopping_) {
    stream->drop();
    return;
  }
  declared_[{label, id}] = std::move(stream);
}

// With a stream given, the entry goes only if it still holds that stream; with null, whatever is
// there is removed.
void ChannelServer::forget(const std::string& label, std::uint64_t id, const ChannelStream* stream) {
  std::lock_guard lock(mu_);
  auto it = declared_.find({label, id});
  if (it != declared_.end() && (!stream || it->second.get() == stream)) declared_.erase(it);
}

std::shared_ptr<ChannelStream> ChannelServer::lookup(const std::string& label, std::uint64_t id) {
  std::lock_guard lock(mu_);
  auto it = declared_.find({label, id});
  return it == declared_.end() ? nullptr : it->second;
}

// Joins threads that have finished serving. It runs on each accepted connection, so the last
// finished ones stay listed until the next connection or the destructor.
void ChannelServer::reap() {
  std::list<Connection> finished;
  {
    std::lock_guard lock(mu_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      // Taken before the splice, which moves the node to the other list; its own successor would
      // then be the wrong one.
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), connections_, it);
      it = next;
    }
  }
  for (auto& c : finished) c.thread.join();
}

void ChannelServer::accept_loop() {
  for (;;) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    reap();
    // Bound to loopback already; a peer from anywhere else is cut without an answer.
    if (peer.sin_family != AF_INET || (ntohl(peer.sin_addr.s_addr) >> 24) != 127) {
      close(fd);
      continue;
    }
    // Held until the thread is stored in its Connection. The new thread needs the same lock to
    // mark itself done, so reap() cannot see a finished entry whose thread is not yet assigned.
    std::lock_guard lock(mu_);
    if (stopping_) {
      close(fd);
      return;
    }
    if (connections_.size() >= kMaxConnections) {  // a page holds one per open channel; this is not a page
      close(fd);
      continue;
    }
    // A std::list keeps its elements in place, so the pointer captured below stays valid while
    // other connections come and go.
    auto& c = connections_.emplace_back(Connection{fd, {}, false});
    c.thread = std::thread([this, fd, conn = &c] {
      serve(fd);
      std::lock_guard lock(mu_);
      // Cleared and closed under one lock, so the destructor cannot shut down a descriptor number
      // that has already been reused.
      conn->fd = -1;
      close(fd);
      conn->done = true;
    });
  }
}

// Checks the request, finds the declared stream and then pumps it on this thread. It does not
// close fd on any path; the caller does.
void ChannelServer::serve(int fd) {
  timeval timeout{kHandshakeSeconds, 0};
  // A peer that connects and stays silent makes recv fail after this time, which ends the thread
  // instead of holding it.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  auto request = read_request(fd);
  if (!request) {
    respond(fd, 400, "Bad Request");
    return;
  }
  // Ours: this host, the page origin and the token, checked before anything else.
  const auto origin = request->header("origin");
  // Page scripts cannot set headers on a WebSocket, so the token travels as one of the offered
  // subprotocols, after token_prefix.
  const auto protocols = comma_list(request->header("sec-websocket-protocol").value_or(""));
  const std::string wanted_token = protocols_.token_prefix + token_;
  int tokens = 0;
  bool token_ok = false, channel_protocol = false;
  for (const auto& p : protocols) {
    if (p.starts_with(protocols_.token_prefix)) {
      ++tokens;
      token_ok = constant_time_equal(p, wanted_token);
    }
    channel_protocol = channel_protocol || p == protocols_.channel;
  }
  // Exactly one token must be offered: token_ok holds the result for the last one seen and would
  // not speak for several.
  const bool ours = !request->repeated_header && request->header("host") == "127.0.0.1:" + std::to_string(port_) &&
                    origin && constant_time_equal(*origin, origin_) && tokens == 1 && token_ok;
  if (!ours) {
    respond(fd, 403, "Forbidden");
    return;
  }
  // A key is 16 bytes in base64, hence the 24 characters checked below. Connection is a list, such
  // as "keep-alive, Upgrade", so it is searched for the item.
  const auto key = request->header("sec-websocket-key");
  const auto connection = comma_list(lower(request->header("connection").value_or("")));
  if (request->method != "GET" || lower(request->header("upgrade").value_or("")) != "websocket" ||
      std::find(connection.begin(), connection.end(), "upgrade") == connection.end() ||
      request->header("sec-websocket-version") != "13" || !key || key->size() != 24 || !channel_protocol) {
    respond(fd, 400, "Bad Request");
    return;
  }
  // /channel/<label>/<id>: a channel of that window's page, declared by one of its calls.
  std::string_view path(request->target);
  constexpr std::string_view kPrefix = "/channel/";
  std::shared_ptr<ChannelStream> stream;
  std::string label;
  std::uint64_t id = 0;
  if (path.starts_with(kPrefix)) {
    path.remove_prefix(kPrefix.size());
    // Split at the last slash, as the id comes last: "my%20win/12" gives the label "my win" and
    // the id 12. The id must be all digits, with nothing left over.
    auto slash = path.rfind('/');
    auto digits = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    auto decoded = slash == std::string_view::npos ? std::nullopt : percent_decode(path.substr(0, slash));
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && decoded) {
      label = std::move(*decoded);
      stream = lookup(label, id);
    }
  }
  // An unknown channel, one already attached and one dropped get the same answer.
  if (!stream || !stream->attach(fd)) {
    respond(fd, 403, "Forbidden");
    return;
  }
  int on = 1, sndbuf = kSendBuffer;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // small JSON messages and acks go out at once
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
  timeval none{0, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);  // a page may take its time with a message
  // Names the channel protocol alone as the chosen one, so the token is not sent back.
  const std::string head = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           "Sec-WebSocket-Accept: " + websocket_accept(*key) + "\r\nSec-WebSocket-Protocol: " +
                           protocols_.channel + "\r\n\r\n";
  if (send_text(fd, head)) stream->pump();
  else stream->drop();
  forget(label, id, stream.get());  // a later page may have declared the same id meanwhile
}

}  // namespace ws::gtk
