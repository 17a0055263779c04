#pragma once
// Clipboard facility: reads the system clipboard's plain text. Its handle is managed state (found by type), and
// reading is safe from any thread: read_text off the main loop asks the main thread and waits for the answer;
// read_text_async never waits and answers on the main loop.
#include "window_shell/app.hpp"
#include "window_shell/plugin.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace ws::clipboard {

struct TextRead {
  enum class Status {
    Text,    // `text` is the clipboard's plain text
    NoText,  // the clipboard is empty or holds no text; `text` says which
    Error,   // the clipboard could not be read; `text` is why
  };
  Status status = Status::Error;
  std::string text;

  bool has_text() const { return status == Status::Text; }
};

class ClipboardHandle {
 public:
  using TextCallback = std::function<void(TextRead)>;
  virtual ~ClipboardHandle() = default;
  virtual TextRead read_text() = 0;
  // Asks the clipboard's owner without waiting for it: `done` runs once, later, on the main loop (never inside this
  // call). Callable from any thread.
  virtual void read_text_async(TextCallback done) = 0;
};

// How long a read off the main thread waits for the main loop before it reports an error.
inline constexpr std::chrono::milliseconds kReadTimeout{5000};

// The facility, named "clipboard-manager": at setup it registers the GTK clipboard's handle as managed state.
std::shared_ptr<Plugin> plugin();

}  // namespace ws::clipboard
