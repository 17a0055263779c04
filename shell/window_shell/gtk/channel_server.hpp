#pragma once
// Channel messages reach the page over one WebSocket per channel from a small server on 127.0.0.1, because the
// custom-scheme path, and any HTTP body, reach the page in small steps, while a WebSocket message arrives whole.
// A binary message is a bytes message, a text message a JSON one, the closing handshake the end of the channel.
// The page acknowledges every message; the shell writes a message only once the page took all but the last one
// written, so one message is on its way while the page handles the one before. No GTK here: the server runs on
// its own threads.
#include "window_shell/ipc.hpp"

#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>

namespace ws::gtk {

// Compares secrets in a time that does not depend on where they differ.
bool constant_time_equal(std::string_view a, std::string_view b);

// One page channel: one message at a time between its sending command and the page's connection.
class ChannelStream {
 public:
  // Sender. With `may_wait`, waits until the previous message was written, then until this one is (once the page
  // took the one before), and tells whether it was; the bytes are written from the caller's buffer, not copied. Without it
  // (the main thread, which must never wait), a message still in flight fails the send at once, otherwise the
  // bytes are copied and the send succeeds. False once the sender released the channel or the page is gone.
  bool put(bool json, std::span<const std::uint8_t> data, bool may_wait);
  // A command claims the channel; a second claim fails (one command per channel).
  bool claim();
  // The sender is done: once the last message is written the page sees the channel close.
  void release();
  // Closes a channel no command claimed.
  void release_unclaimed();
  // The page is gone: senders fail from now on and the page's connection is cut.
  void drop();
  std::uint64_t sent() const;
  // Ended or cut: nothing more will be written.
  bool over() const;

  // The page's connection takes the channel; false when another one already has it or it is over.
  bool attach(int fd);
  // On the connection's thread after `attach`: writes the messages as they come, each once the page acknowledged
  // all but the last one written, then closes. Returns when the channel ends, the page is gone or the connection fails.
  void pump();

 private:
  struct Message {
    bool json = false;
    std::span<const std::uint8_t> view;  // the sender's buffer, or `owned`
    Bytes owned;
  };
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Message> slot_;  // stays set while it is written, so the next sender waits
  bool claimed_ = false, released_ = false, gone_ = false, attached_ = false, writing_ = false, over_ = false;
  int fd_ = -1;
  std::uint64_t sent_ = 0, written_ = 0;
};

// The loopback server of the channel connections. A connection is taken only when it comes from loopback, names
// this server's own host, carries the page origin `origin` and this run's token, and asks for a channel that a
// call of that window's page declared: GET /channel/<label>/<id> as a WebSocket handshake. Anything else: 403.
class ChannelServer {
 public:
  // The subprotocol the page asks for, and the prefix of the one that carries this run's token (a page cannot set
  // other headers on a WebSocket; the token never goes into the URL, which ends up in logs and histories).
  struct Protocols {
    std::string channel, token_prefix;
  };
  ChannelServer(std::string token, std::string origin, Protocols protocols);
  ~ChannelServer();
  ChannelServer(const ChannelServer&) = delete;
  ChannelServer& operator=(const ChannelServer&) = delete;

  // Binds 127.0.0.1 at a port the system picks and starts accepting; an error text when that fails.
  std::optional<std::string> start();
  int port() const { return port_; }
  // The base of the channel URLs: "ws://127.0.0.1:<port>/channel/".
  std::string base_url() const;

  // Channels a page declared for a call, found by its window's label and the page's id.
  void declare(const std::string& label, std::uint64_t id, std::shared_ptr<ChannelStream> stream);
  // Only that stream when one is given.
  void forget(const std::string& label, std::uint64_t id, const ChannelStream* stream = nullptr);

 private:
  void accept_loop();
  void serve(int fd);
  std::shared_ptr<ChannelStream> lookup(const std::string& label, std::uint64_t id);
  void reap();

  const std::string token_, origin_;
  const Protocols protocols_;
  int listen_fd_ = -1, port_ = 0;
  std::thread acceptor_;
  std::mutex mu_;
  bool stopping_ = false;
  std::map<std::pair<std::string, std::uint64_t>, std::shared_ptr<ChannelStream>> declared_;
  struct Connection {
    int fd;
    std::thread thread;
    bool done = false;
  };
  std::list<Connection> connections_;
};

}  // namespace ws::gtk
