// The channel connections' loopback server on its own, driven by a raw WebSocket client: what it refuses, and
// that messages arrive in order with one in flight.
#include "channel_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using ws::gtk::ChannelServer;
using ws::gtk::ChannelStream;

// The page presents this token as an entry of the Sec-WebSocket-Protocol header. The fixture hands
// the same constant to the server, so both ends agree.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kOrigin = "corvessa://app";

// The default value doubles as the failure result. Real opcodes fit in 0 to 15, so -1 cannot match
// an expected one.
struct Frame {
  int opcode = -1;  // -1: the connection ended instead
  std::string payload;
};

// A minimal WebSocket client: the handshake with the headers given, then frames.
class Client {
 public:
  explicit Client(int port) : port_(port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect");
    // Bounds each recv to five seconds, so a silent server makes a test fail instead of hang. A
    // timeout gives -1, which closed_by_server does not take for a close.
    timeval t{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  }
  ~Client() { close(fd_); }

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  // Sends the request and gives the status line of the answer.
  std::string handshake(const std::string& request) {
    send_raw(request);
    std::string head;
    // Reads one byte at a time so that nothing past the blank line is consumed: a frame sent right
    // behind the 101 answer is left for read_frame.
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && recv(fd_, &c, 1, 0) == 1) head += c;
    // A connection cut before any answer yields an empty string, which the retry loop in the idle
    // connection test relies on.
    return head.substr(0, head.find("\r\n"));
  }

  Frame read_frame() {
    std::uint8_t h[2];
    if (!read_exact(h, 2)) return {};
    // The low seven bits hold lengths up to 125; 126 announces two more length bytes and 127
    // eight.
    std::uint64_t len = h[1] & 0x7f;
    if (len == 126 || len == 127) {
      std::uint8_t ext[8];
      int n = len == 126 ? 2 : 8;
      if (!read_exact(ext, static_cast<std::size_t>(n))) return {};
      len = 0;
      // The extended length is big-endian: bytes 0x01 0x02 give 1 << 8 | 2 = 258.
      for (int i = 0; i < n; ++i) len = len << 8 | ext[i];
    }
    Frame f{h[0] & 0x0f, std::string(len, '\0')};
    // A server must not mask its frames, so a set mask bit counts as a failure just like a short
    // read.
    if ((h[1] & 0x80) || !read_exact(reinterpret_cast<std::uint8_t*>(f.payload.data()), len)) return {};
    return f;
  }

  // A masked client frame, as a page sends them.
  void send_frame(std::uint8_t opcode, const std::string& payload) {
    std::string out{static_cast<char>(0x80 | opcode), static_cast<char>(0x80 | payload.size())};
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    out.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i) out += static_cast<char>(payload[i] ^ mask[i % 4]);
    send_raw(out);
  }
  void ack() { send_frame(0x1, "1"); }

  // Whether anything arrives within `ms` (data or the end of the connection).
  bool readable_within(int ms) {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }
  // True only for an orderly end of the stream. It consumes a byte if one is pending, so read all
  // expected frames first.
  bool closed_by_server() {
    char c;
    return recv(fd_, &c, 1, 0) == 0;
  }

 private:
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
  // would kill the test program. The result is dropped because the next read shows the outcome.
  void send_raw(const std::string& s) { (void)!::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
  // TCP may hand over a frame in pieces, so this loops until n bytes are in. With n = 0 it
  // succeeds without reading, which covers empty payloads.
  bool read_exact(std::uint8_t* out, std::size_t n) {
    while (n > 0) {
      ssize_t r = recv(fd_, out, n, 0);
      if (r <= 0) return false;
      out += r;
      n -= static_cast<std::size_t>(r);
    }
    return true;
  }
  int port_;
  int fd_;
};

// The defaults form the request the server accepts; a test changes what it wants to see refused.
struct Handshake {
  std::string path = "/channel/main/1";
  std::string host;  // empty: the server's own
  std::string origin = kOrigin;
  std::string protocols = std::string("corvessa-channel, corvessa-token.") + kToken;
  std::string extra;

  std::string text(const std::string& own_host) const {
    std::string r = "GET " + path + " HTTP/1.1\r\nHost: " + (host.empty() ? own_host : host) +
                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    // An empty origin or protocols drops the header line altogether instead of sending it without
    // a value.
    if (!origin.empty()) r += "Origin: " + origin + "\r\n";
    if (!protocols.empty()) r += "Sec-WebSocket-Protocol: " + protocols + "\r\n";
    return r + extra + "\r\n";
  }
};

// A view without a copy: the string must outlive its use. A temporary passed inside a put() call
// lives until that call returns.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct ChannelServerTest : ::testing::Test {
  ChannelServer server{kToken, kOrigin, {"corvessa-channel", "corvessa-token."}};
  std::shared_ptr<ChannelStream> stream = std::make_shared<ChannelStream>();

  void SetUp() override {
    // An empty optional means the server started. Clients need this first, since they connect to
    // server.port().
    ASSERT_EQ(server.start(), std::nullopt);
    // Matches the default path /channel/main/1 of Handshake.
    server.declare("main", 1, stream);
  }
  std::string open(Client& c, const Handshake& h = {}) { return c.handshake(h.text(c.host())); }
};

TEST_F(ChannelServerTest, RefusesEveryRequestThatIsNotThePagesOwnBeforeDeliveringAnything) {
  // A message waits for the page while the refused requests come and go.
  std::atomic<bool> delivered{false};
  // Runs on its own thread because put() with a last argument of true blocks while no page is
  // connected.
  std::thread sender([&] { delivered = stream->put(false, bytes("first"), true); });
  struct Case {
    const char* name;
    void (*change)(Handshake&);
  };
  const std::vector<Case> cases = {
      {"no token", [](Handshake& h) { h.protocols = "corvessa-channel"; }},
      {"wrong token",
       [](Handshake& h) { h.protocols = "corvessa-channel, corvessa-token.ffffffffffffffffffffffffffffffff"; }},
      {"a wrong token beside the right one",
       [](Handshake& h) { h.protocols = std::string("corvessa-channel, corvessa-token.x, corvessa-token.") + kToken; }},
      {"token in the URL instead",
       [](Handshake& h) {
         h.path += std::string("?t=") + kToken;
         h.protocols = "corvessa-channel";
       }},
      {"foreign origin", [](Handshake& h) { h.origin = "http://127.0.0.1:3000"; }},
      {"no origin", [](Handshake& h) { h.origin.clear(); }},
      {"another host name (rebinding)", [](Handshake& h) { h.host = "evil.example"; }},
      {"undeclared channel id", [](Handshake& h) { h.path = "/channel/main/2"; }},
      {"another window's channel", [](Handshake& h) { h.path = "/channel/other/1"; }},
      {"not a channel path", [](Handshake& h) { h.path = "/channel/main"; }},
  };
  for (const auto& c : cases) {
    // Each case starts again from the accepted request, so changes do not add up.
    Handshake h;
    c.change(h);
    Client client(server.port());
    EXPECT_EQ(open(client, h), "HTTP/1.1 403 Forbidden") << c.name;
    // Also requires that nothing follows the header block, because a single body byte would make
    // this false.
    EXPECT_TRUE(client.closed_by_server()) << c.name << ": the connection ends with the refusal";
  }
  EXPECT_FALSE(delivered) << "nothing was written to a refused request";

  // The page's own request still gets the waiting message, first.
  Client page(server.port());
  ASSERT_EQ(open(page), "HTTP/1.1 101 Switching Protocols");
  Frame f = page.read_frame();
  EXPECT_EQ(f.opcode, 0x2);
  EXPECT_EQ(f.payload, "first");
  // Join before checking: the flag is stored after put() returns, which can be later than the
  // frame's arrival here.
  sender.join();
  EXPECT_TRUE(delivered);
  // One connection per channel: a second one is refused while the first holds it.
  Client second(server.port());
  EXPECT_EQ(open(second), "HTTP/1.1 403 Forbidden");
}

TEST_F(ChannelServerTest, MessagesArriveInOrderOneOnItsWayWhileThePageHandlesTheOneBefore) {
  Client page(server.port());
  ASSERT_EQ(open(page), "HTTP/1.1 101 Switching Protocols");
  std::atomic<int> done{0};
  // 3145735 bytes, too long for the two-byte length, so this frame takes the eight-byte form.
  const std::string big(3 * 1048576 + 7, 'x');
  std::thread sender([&] {
    for (int i = 0; i < 3; ++i) {
      std::string json = nlohmann::json{{"i", i}}.dump();
      if (!stream->put(false, bytes(i == 1 ? big : "b" + std::to_string(i)), true)) return;
      // Counts the sends that returned true, which shows from outside where the sender is blocked.
      ++done;
      if (!stream->put(true, bytes(json), true)) return;
      ++done;
    }
    stream->release();
  });
  const std::vector<std::pair<int, std::string>> expected = {
      {0x2, "b0"}, {0x1, R"({"i":0})"}, {0x2, big}, {0x1, R"({"i":1})"}, {0x2, "b2"}, {0x1, R"({"i":2})"}};
  auto expect_frame = [&](std::size_t k) {
    Frame f = page.read_frame();
    EXPECT_EQ(f.opcode, expected[k].first) << k;
    EXPECT_EQ(f.payload, expected[k].second) << k;
  };
  // Two frames come without any acknowledgement: one the page is handling and one on its way.
  expect_frame(0);
  expect_frame(1);
  EXPECT_FALSE(page.readable_within(150)) << "a third message waits until the page took the first";
  EXPECT_EQ(done, 2) << "and so does its sender";
  // Each acknowledgement lets exactly one more frame through: the one for frame 0 brings frame 2,
  // and so on up to frame 5.
  for (std::size_t k = 2; k < expected.size(); ++k) {
    page.ack();
    expect_frame(k);
    EXPECT_FALSE(page.readable_within(100)) << "nothing more before the next acknowledgement, after " << k;
  }
  // Four acknowledgements went out in the loop; these two cover frames 4 and 5, making six for six
  // messages.
  page.ack();
  page.ack();
  Frame end = page.read_frame();
  EXPECT_EQ(end.opcode, 0x8) << "the channel ends with the closing handshake";
  // The bytes are the close code in network order: 0x03e8 is 1000, normal closure.
  page.send_frame(0x8, "\x03\xe8");
  EXPECT_TRUE(page.closed_by_server());
  sender.join();
  EXPECT_EQ(done, 6);
  EXPECT_EQ(stream->sent(), 6u);
}

TEST_F(ChannelServerTest, SendsFailOnceThePageIsGone) {
  // The page stops reading and goes away after the first message.
  {
    Client page(server.port());
    ASSERT_EQ(open(page), "HTTP/1.1 101 Switching Protocols");
    for (const char* text : {"one", "two"}) {
      // The send runs on another thread while this one reads. Neither message is acknowledged,
      // which uses up both places.
      auto sent = std::async(std::launch::async, [&] { return stream->put(false, bytes(text), true); });
      EXPECT_EQ(page.read_frame().payload, text);
      EXPECT_TRUE(sent.get());
    }
    // With "one" and "two" unacknowledged this send has to wait, and the page's close must end
    // that wait with false.
    auto third = std::async(std::launch::async, [&] { return stream->put(false, bytes("three"), true); });
    page.send_frame(0x8, "\x03\xe9");  // closes instead of taking them
    EXPECT_FALSE(third.get());
  }
  EXPECT_FALSE(stream->put(true, bytes("null"), true)) << "and every later send fails at once";

  // A page that navigates away while a sender waits for it to connect.
  auto other = std::make_shared<ChannelStream>();
  server.declare("main", 2, other);
  auto waiting = std::async(std::launch::async, [&] { return other->put(false, bytes("lost"), true); });
  // With no page connected the sender waits, however long; dropping the channel is what ends the wait.
  EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  other->drop();
  EXPECT_FALSE(waiting.get());
}

TEST_F(ChannelServerTest, IdleConnectionsBeyondAPagesShareAreCut) {
  std::vector<std::unique_ptr<Client>> idle;
  // These clients connect and send no request. The vector keeps their sockets open, so all 64
  // count at once.
  for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<Client>(server.port()));
  Client one_more(server.port());
  EXPECT_TRUE(one_more.closed_by_server());
  idle.clear();  // their threads end; the page's own connection is taken again
  std::string status;
  // Tries up to 50 times, 20 ms apart, while the server notices the closed sockets. An empty
  // status means the connection was cut again; any answer, even a refusal, ends the loop and is
  // checked below.
  for (int i = 0; i < 50 && status.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Client page(server.port());
    status = open(page);
  }
  EXPECT_EQ(status, "HTTP/1.1 101 Switching Protocols");
}

TEST_F(ChannelServerTest, TheMainThreadNeverWaits) {
  // Without waiting, a message still in flight fails the send at once; the first one is copied and delivered.
  std::string text = "\"hello\"";
  EXPECT_TRUE(stream->put(true, bytes(text), false));
  // Changes the buffer after put() returned; the frame read below must still hold the old text.
  text.assign("overwritten");
  EXPECT_FALSE(stream->put(true, bytes("\"second\""), false));
  Client page(server.port());
  ASSERT_EQ(open(page), "HTTP/1.1 101 Switching Protocols");
  Frame f = page.read_frame();
  EXPECT_EQ(f.opcode, 0x1);
  EXPECT_EQ(f.payload, "\"hello\"");
}

}  // namespace
