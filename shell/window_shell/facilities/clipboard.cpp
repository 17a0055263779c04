// The GTK clipboard behind the clipboard facility. GTK is touched on the main thread only: a read from another
// thread posts the request to the main loop and waits for its answer.
#include "clipboard.hpp"

#include <gtk/gtk.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace ws::clipboard {
namespace {

using Status = TextRead::Status;

TextRead no_text(const char* why) { return {Status::NoText, why}; }
TextRead read_error(const char* why) { return {Status::Error, why}; }
TextRead text_of(const gchar* text) {
  if (!text) return read_error("the clipboard text could not be read");
  return {Status::Text, text};
}

// One request in flight on the main loop; GTK's callbacks carry it from the targets to the text.
struct Request {
  ClipboardHandle::TextCallback done;
};

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  request->done(text_of(text));
}

void on_targets(GtkClipboard* clipboard, GdkAtom* atoms, gint n_atoms, gpointer data) {
  std::unique_ptr<Request> request(static_cast<Request*>(data));
  if (!atoms || n_atoms <= 0) {
    request->done(no_text("the clipboard is empty"));
  } else if (!gtk_targets_include_text(atoms, n_atoms)) {
    request->done(no_text("the clipboard holds no text"));
  } else {
    gtk_clipboard_request_text(clipboard, on_text, request.release());
  }
}

GtkClipboard* system_clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
}

// On the main thread GTK's own waits run a nested loop until the owner answers.
TextRead read_on_main() {
  GtkClipboard* clipboard = system_clipboard();
  if (!clipboard) return read_error("no display");
  GdkAtom* atoms = nullptr;
  gint n = 0;
  if (!gtk_clipboard_wait_for_targets(clipboard, &atoms, &n) || n <= 0) {
    g_free(atoms);
    return no_text("the clipboard is empty");
  }
  bool has_text = gtk_targets_include_text(atoms, n);
  g_free(atoms);
  if (!has_text) return no_text("the clipboard holds no text");
  gchar* text = gtk_clipboard_wait_for_text(clipboard);
  TextRead r = text_of(text);
  g_free(text);
  return r;
}

class GtkClipboardHandle final : public ClipboardHandle {
 public:
  // Made at setup, which runs on the main thread.
  explicit GtkClipboardHandle(AppHandle& app) : app_(app), main_thread_(std::this_thread::get_id()) {}

  TextRead read_text() override {
    if (std::this_thread::get_id() == main_thread_) return read_on_main();
    struct Pending {
      std::mutex mu;
      std::condition_variable cv;
      std::optional<TextRead> result;
    };
    auto pending = std::make_shared<Pending>();
    read_text_async([pending](TextRead r) {
      {
        std::lock_guard lock(pending->mu);
        pending->result = std::move(r);
      }
      pending->cv.notify_all();
    });
    std::unique_lock lock(pending->mu);
    if (!pending->cv.wait_for(lock, kReadTimeout, [&] { return pending->result.has_value(); }))
      return read_error("timed out waiting for the clipboard");
    return *pending->result;
  }

  void read_text_async(TextCallback done) override {
    // Started from the loop even on the main thread, so `done` never runs inside this call.
    app_.run_on_main([done = std::move(done)]() mutable {
      GtkClipboard* clipboard = system_clipboard();
      if (!clipboard) return done(read_error("no display"));
      gtk_clipboard_request_targets(clipboard, on_targets, new Request{std::move(done)});
    });
  }

 private:
  AppHandle& app_;
  std::thread::id main_thread_;
};

class ClipboardPlugin final : public Plugin {
 public:
  std::string name() const override { return "clipboard-manager"; }
  std::optional<std::string> setup(AppHandle& app, const AppContext&) override {
    if (!app.states().manage<ClipboardHandle>(std::make_shared<GtkClipboardHandle>(app)))
      return std::string("the clipboard facility is already registered");
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<Plugin> plugin() { return std::make_shared<ClipboardPlugin>(); }

}  // namespace ws::clipboard
