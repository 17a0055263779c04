#pragma once
// A fake app handle for unit tests: records emitted events and window operations. Main-thread work is queued as
// the real loop queues it, and runs only when the test drains the queue on its own thread (the fake's main thread);
// a window operation called from any other thread fails the test.
#include "window_shell/app.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ws::test {

class FakeWindow : public Window {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)), main_thread_(std::this_thread::get_id()) {}
  ~FakeWindow() override {
    EXPECT_TRUE(off_main_ops_.empty()) << "window " << label_ << ": " << off_main_ops_.size()
                                       << " operation(s) off the main thread, first " << off_main_ops_.front();
  }
  std::string label() const override { return label_; }
  std::optional<std::string> show() override { return op("show", [&] { visible = true; }); }
  std::optional<std::string> hide() override { return op("hide", [&] { visible = false; }); }
  std::optional<std::string> set_focus() override { return op("set_focus", [&] { focused = true; }); }
  std::optional<std::string> unminimize() override { return op("unminimize", [&] { minimized = false; }); }
  std::optional<std::string> minimize() override { return op("minimize", [&] { minimized = true; }); }
  std::optional<std::string> maximize() override { return op("maximize", [&] { maximized = true; }); }
  std::optional<std::string> unmaximize() override { return op("unmaximize", [&] { maximized = false; }); }
  std::optional<std::string> close() override { return op("close", [&] { closed = true; }); }
  bool is_maximized() const override { return maximized; }
  bool is_minimized() const override { return minimized; }
  bool is_fullscreen() const override { return fullscreen; }
  bool is_visible() const override { return visible; }
  std::optional<std::string> set_fullscreen(bool on) override { return op("set_fullscreen", [&] { fullscreen = on; }); }
  std::optional<std::string> set_position(int nx, int ny) override { return op("set_position", [&] { x = nx; y = ny; }); }
  std::optional<std::string> set_size(unsigned w, unsigned h) override {
    return op("set_size", [&] { width = w; height = h; });
  }
  std::pair<int, int> position() const override { return {x, y}; }
  std::pair<unsigned, unsigned> size() const override { return {width, height}; }
  std::optional<std::string> set_zoom(double f) override { return op("set_zoom", [&] { zoom = f; }); }
  std::optional<std::string> navigate(const std::string& url) override { return op("navigate", [&] { last_url = url; }); }

  // Make the next call of this operation fail with `message`.
  void fail(const std::string& operation, std::string message) { failures[operation] = std::move(message); }

  std::vector<std::string> ops;  // names of the operations called, in order
  std::map<std::string, std::string> failures;
  bool visible = false, focused = false, minimized = false, maximized = false, fullscreen = false, closed = false;
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  double zoom = 1.0;
  std::string last_url;

 private:
  template <class F>
  std::optional<std::string> op(const char* name, F apply) {
    if (std::this_thread::get_id() != main_thread_) {
      std::lock_guard lock(off_main_mu_);
      off_main_ops_.emplace_back(name);
      return std::string("called off the main thread");
    }
    ops.emplace_back(name);
    auto it = failures.find(name);
    if (it != failures.end()) return it->second;
    apply();
    return std::nullopt;
  }
  std::string label_;
  std::thread::id main_thread_;
  std::mutex off_main_mu_;
  std::vector<std::string> off_main_ops_;
};

struct EmittedEvent {
  std::string name;
  Json payload;
};

// The product's own names, as shell/config gives them: tests speak to the page's real origin.
inline ShellNames product_names() {
  ShellNames n;
  n.scheme = "corvessa";
  n.asset_host = "app";
  n.ipc_host = "ipc";
  n.bridge_object = "__CORVESSA__";
  n.channel_protocol = "corvessa-channel";
  n.token_protocol_prefix = "corvessa-token.";
  n.console_env = "CORVESSA_SHELL_CONSOLE";
  return n;
}

class FakeApp : public AppHandle {
 public:
  FakeApp() {
    windows_["main"] = std::make_shared<FakeWindow>("main");
    context_.names = product_names();
  }

  StateRegistry& states() override { return states_; }
  const AppContext& context() const override { return context_; }
  AppContext& mutable_context() { return context_; }
  std::shared_ptr<Window> window(std::string_view label) override {
    auto it = windows_.find(std::string(label));
    return it == windows_.end() ? nullptr : it->second;
  }
  FakeWindow& main() { return *windows_["main"]; }
  void remove_window(const std::string& label) { windows_.erase(label); }

  bool emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mu_);
    events.push_back({std::string(event), payload});
    return emit_ok;
  }
  std::vector<EmittedEvent> events_snapshot() {
    std::lock_guard lock(mu_);
    return events;
  }

  // Main-thread work is queued, from any thread (the main one too); async and blocking work run on threads of
  // their own unless `inline_tasks`.
  void run_on_main(std::function<void()> fn) override {
    std::lock_guard lock(mu_);
    main_queue_.push_back(std::move(fn));
  }
  // The test's main loop: runs the queued main-thread work, and what that work queues, until none is left.
  // Returns how many ran.
  std::size_t run_main() {
    std::size_t n = 0;
    while (auto fn = next_main()) {
      (*fn)();
      ++n;
    }
    return n;
  }
  void spawn_async(std::function<void()> task) override { spawn(std::move(task)); }
  void spawn_blocking(std::function<void()> task) override {
    ++blocking_spawned_;
    spawn(std::move(task));
  }
  int blocking_spawned() const { return blocking_spawned_; }
  void exit(int code) override { exit_code = code; }

  ~FakeApp() override {
    for (auto& t : threads_) t.join();
  }
  void join_tasks() {
    std::vector<std::thread> ts;
    {
      std::lock_guard lock(mu_);
      ts.swap(threads_);
    }
    for (auto& t : ts) t.join();
  }

  bool inline_tasks = false;
  bool emit_ok = true;
  std::optional<int> exit_code;
  std::vector<EmittedEvent> events;

 private:
  void spawn(std::function<void()> task) {
    if (inline_tasks) {
      task();
      return;
    }
    std::lock_guard lock(mu_);
    threads_.emplace_back(std::move(task));
  }
  std::optional<std::function<void()>> next_main() {
    std::lock_guard lock(mu_);
    if (main_queue_.empty()) return std::nullopt;
    auto fn = std::move(main_queue_.front());
    main_queue_.pop_front();
    return fn;
  }
  std::mutex mu_;
  std::deque<std::function<void()>> main_queue_;
  StateRegistry states_;
  AppContext context_;
  std::map<std::string, std::shared_ptr<FakeWindow>> windows_;
  std::vector<std::thread> threads_;
  std::atomic<int> blocking_spawned_{0};
};

}  // namespace ws::test
