#pragma once
// A mutex around a value that remembers a holder that failed: when a guard is released while an exception unwinds
// the stack, the value may be half-updated, so the mark is set and stays set. Callers decide what a marked lock
// means for them.
#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

namespace app_lib::local_file {

template <class T>
class MarkedMutex {
 public:
  class Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_at_entry_) owner_.marked_.store(true);
    }
    // The mark as it was when the lock was taken.
    bool marked() const { return marked_at_entry_; }
    T& operator*() { return owner_.value_; }
    T* operator->() { return &owner_.value_; }

   private:
    friend class MarkedMutex;
    explicit Guard(MarkedMutex& owner)
        : owner_(owner),
          lock_(owner.mu_),
          exceptions_at_entry_(std::uncaught_exceptions()),
          marked_at_entry_(owner.marked_.load()) {}
    MarkedMutex& owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
    bool marked_at_entry_;
  };

  MarkedMutex() = default;
  explicit MarkedMutex(T value) : value_(std::move(value)) {}

  Guard lock() { return Guard(*this); }
  bool marked() const { return marked_.load(); }

 private:
  std::mutex mu_;
  std::atomic<bool> marked_{false};
  T value_{};
};

}  // namespace app_lib::local_file
