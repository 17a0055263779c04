#pragma once
// What a running shell offers its modules. Implemented by the GTK backend and by the unit tests' fake backend.
#include "window_shell/context.hpp"
#include "window_shell/ipc.hpp"

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace ws {

// Managed state: one value per type, registered before the event loop starts.
class StateRegistry {
 public:
  // Returns false (and keeps the first) when the type is already registered.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mu_);
    return map_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
  }
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mu_);
    auto it = map_.find(std::type_index(typeid(T)));
    if (it == map_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> map_;
};

// Operations on one window, callable on the main thread. Each returns an error text on failure.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual std::optional<std::string> show() = 0;
  virtual std::optional<std::string> hide() = 0;
  virtual std::optional<std::string> set_focus() = 0;
  virtual std::optional<std::string> unminimize() = 0;
  virtual std::optional<std::string> minimize() = 0;
  virtual std::optional<std::string> maximize() = 0;
  virtual std::optional<std::string> unmaximize() = 0;
  virtual std::optional<std::string> close() = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual bool is_visible() const = 0;
  virtual std::optional<std::string> set_fullscreen(bool on) = 0;
  // Outer position and inner size in physical pixels.
  virtual std::optional<std::string> set_position(int x, int y) = 0;
  virtual std::optional<std::string> set_size(unsigned width, unsigned height) = 0;
  virtual std::pair<int, int> position() const = 0;
  virtual std::pair<unsigned, unsigned> size() const = 0;
  virtual std::optional<std::string> set_zoom(double factor) = 0;
  virtual std::optional<std::string> navigate(const std::string& url) = 0;
};

// The app handle handed to commands, hooks and facility callbacks. Facilities that other modules call (window
// state, deep link, clipboard, toasts, opener...) register their handles as managed state, so they are found by type.
class AppHandle : public EventEmitter {
 public:
  virtual StateRegistry& states() = 0;
  virtual const AppContext& context() const = 0;
  // The window with this label, or null.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  // Runs fn on the main (event-loop) thread; safe from any thread.
  virtual void run_on_main(std::function<void()> fn) = 0;
  // Async runtime: a small worker pool for command tasks.
  virtual void spawn_async(std::function<void()> task) = 0;
  // Pool for blocking work (file reads).
  virtual void spawn_blocking(std::function<void()> task) = 0;
  // Ends the event loop with this exit code.
  virtual void exit(int code) = 0;
  // A menu item was chosen (main thread): hands its id to the builder's menu-event listeners.
  virtual void dispatch_menu_event(const std::string& item_id) {}
  // An owning copy of this handle for threads that may outlive the event loop; null when the app is not
  // shared-owned (test fakes on the stack).
  virtual std::shared_ptr<AppHandle> shared_handle() { return nullptr; }

  template <class T>
  std::shared_ptr<T> state() { return states().get<T>(); }
};

}  // namespace ws
