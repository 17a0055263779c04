#pragma once
// The one-message slot behind a page channel: a sender waits while its previous message is still in flight, so it
// holds at most one chunk at a time; the backend takes messages out as the page asks for them.
#include "window_shell/ipc.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace ws {

class ChannelSlot {
 public:
  struct Message {
    bool json = false;
    Bytes data;
  };

  // Sender: waits until the slot is free, then leaves the message. False once the sender released the channel or
  // the page is gone (also when that happens while waiting). With `may_wait` false a full slot fails at once (a
  // sender on the thread that delivers must never wait for itself).
  bool put(Message message, bool may_wait = true);
  // Deliverer: the waiting message, if any; frees the slot for the next one.
  std::optional<Message> take();
  // The sender is done: once the slot is drained the page hears the channel closed.
  void release();
  // The page is gone: the waiting message is dropped and every sender fails from now on.
  void drop();
  // A command claims the channel; a second claim fails (one command per channel).
  bool claim();
  // Closes a channel no command claimed.
  void release_unclaimed();

  // Drained and ended: nothing more will come.
  bool finished() const;
  std::uint64_t sent() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Message> slot_;
  bool claimed_ = false, released_ = false, gone_ = false;
  std::uint64_t sent_ = 0;
};

}  // namespace ws
