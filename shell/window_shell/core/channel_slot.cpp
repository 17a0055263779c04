/*
 * Hands messages from a sender to a receiver through a single slot, guarded by one mutex. put can
 * wait for room, and take makes room and wakes it. release refuses new messages but leaves a held
 * one for take, while drop discards it.
 */
#include "window_shell/channel_slot.hpp"

namespace ws {

bool ChannelSlot::put(Message message, bool may_wait) {
  std::unique_lock lock(mu_);
  if (slot_ && !may_wait) return false;
  cv_.wait(lock, [&] { return !slot_ || gone_ || released_; });
  // The wait also ends on release or drop, possibly with the slot still full.
  if (gone_ || released_) return false;
  slot_ = std::move(message);
  ++sent_;
  return true;
}

std::optional<ChannelSlot::Message> ChannelSlot::take() {
  std::optional<Message> out;
  {
    std::lock_guard lock(mu_);
    out.swap(slot_);
  }
  if (out) cv_.notify_all();
  return out;
}

void ChannelSlot::release() {
  {
    std::lock_guard lock(mu_);
    released_ = true;
  }
  cv_.notify_all();
}

void ChannelSlot::drop() {
  {
    std::lock_guard lock(mu_);
    gone_ = true;
    slot_.reset();
  }
  cv_.notify_all();
}

bool ChannelSlot::claim() {
  std::lock_guard lock(mu_);
  if (claimed_ || gone_) return false;
  claimed_ = true;
  return true;
}

void ChannelSlot::release_unclaimed() {
  {
    std::lock_guard lock(mu_);
    if (claimed_) return;
    released_ = true;
  }
  cv_.notify_all();
}

bool ChannelSlot::finished() const {
  std::lock_guard lock(mu_);
  return !slot_ && (released_ || gone_);
}

std::uint64_t ChannelSlot::sent() const {
  std::lock_guard lock(mu_);
  return sent_;
}

}  // namespace ws
