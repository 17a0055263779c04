#pragma once
// A fake page channel for unit tests: records what was sent, in order, and can be told to fail or to call back
// on a chosen message (to cancel a read while chunks flow, for instance).
#include "window_shell/ipc.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ws::test {

class FakeChannel : public Channel {
 public:
  struct Message {
    bool is_json = false;
    std::size_t size = 0;  // byte count of a raw message
    Json json;             // value of a JSON message
  };

  explicit FakeChannel(std::uint64_t id = 1) : id_(id) {}
  std::uint64_t id() const override { return id_; }

  bool send_bytes(std::span<const std::uint8_t> bytes) override {
    std::function<void(std::size_t)> hook;
    std::size_t index;
    {
      std::lock_guard lock(mu_);
      index = messages_.size();
      if (fail_from && index >= *fail_from) return false;
      messages_.push_back({false, bytes.size(), nullptr});
      if (keep_bytes) data_.insert(data_.end(), bytes.begin(), bytes.end());
      hook = on_bytes;
    }
    if (hook) hook(index);
    return true;
  }

  bool send_json(const Json& value) override {
    std::lock_guard lock(mu_);
    if (fail_from && messages_.size() >= *fail_from) return false;
    messages_.push_back({true, 0, value});
    return true;
  }

  std::vector<Message> messages() const {
    std::lock_guard lock(mu_);
    return messages_;
  }
  std::vector<std::size_t> chunk_sizes() const {
    std::vector<std::size_t> sizes;
    for (const auto& m : messages())
      if (!m.is_json) sizes.push_back(m.size);
    return sizes;
  }
  bool ended_with_null() const {
    auto ms = messages();
    return !ms.empty() && ms.back().is_json && ms.back().json.is_null();
  }
  std::vector<std::uint8_t> data() const {
    std::lock_guard lock(mu_);
    return data_;
  }

  // Sends from this message index on (raw or JSON) fail.
  std::optional<std::size_t> fail_from;
  // Keep the raw bytes (off by default: large reads only count them).
  bool keep_bytes = false;
  // Called after each raw message was recorded, with its index, outside the lock.
  std::function<void(std::size_t)> on_bytes;

 private:
  std::uint64_t id_;
  mutable std::mutex mu_;
  std::vector<Message> messages_;
  std::vector<std::uint8_t> data_;
};

}  // namespace ws::test
