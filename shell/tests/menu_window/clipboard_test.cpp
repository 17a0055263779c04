// The GTK clipboard facility on a private X server: text, image-only and empty clipboards, read on the main thread,
// from another thread while the main loop runs and without waiting on the loop, and a main loop that never answers.
#include "clipboard.hpp"

#include "support/fake_app.hpp"
#include "support/shell_session.hpp"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <future>

namespace {

using Status = ws::clipboard::TextRead::Status;

// Main-thread work goes through the GLib main loop, as in the GTK backend.
class LoopApp : public ws::test::FakeApp {
 public:
  void run_on_main(std::function<void()> fn) override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
          (*static_cast<std::function<void()>*>(d))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)), [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
  }
};

class Clipboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new ws::test::XDisplay(false);
    setenv("DISPLAY", display_->name().c_str(), 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(ws::clipboard::plugin()->setup(app_, app_.context()));
    handle_ = app_.state<ws::clipboard::ClipboardHandle>();
    ASSERT_TRUE(handle_);
    clipboard_ = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  }

  // Reads on a worker thread while this (main) thread runs the loop.
  ws::clipboard::TextRead read_off_main() {
    auto result = std::async(std::launch::async, [this] { return handle_->read_text(); });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      g_main_context_iteration(nullptr, FALSE);
    return result.get();
  }

  // Asks without waiting, then runs the loop until the answer comes; it must never come inside the call.
  ws::clipboard::TextRead read_async() {
    std::optional<ws::clipboard::TextRead> got;
    handle_->read_text_async([&](ws::clipboard::TextRead r) { got = std::move(r); });
    EXPECT_FALSE(got) << "answered inside the call";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!got && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
    return got.value_or(ws::clipboard::TextRead{Status::Error, "no answer"});
  }

  void hold_image() {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 2, 2);
    gdk_pixbuf_fill(pixbuf, 0xff0000ff);
    gtk_clipboard_set_image(clipboard_, pixbuf);
    g_object_unref(pixbuf);
  }

  static ws::test::XDisplay* display_;
  LoopApp app_;
  std::shared_ptr<ws::clipboard::ClipboardHandle> handle_;
  GtkClipboard* clipboard_ = nullptr;
};

ws::test::XDisplay* Clipboard::display_ = nullptr;

TEST_F(Clipboard, ReadsTextOnAndOffTheMainThread) {
  gtk_clipboard_set_text(clipboard_, "hello \xc3\xa9t\xc3\xa9\n", -1);
  auto on_main = handle_->read_text();
  EXPECT_EQ(on_main.status, Status::Text);
  EXPECT_EQ(on_main.text, "hello \xc3\xa9t\xc3\xa9\n");
  auto off_main = read_off_main();
  EXPECT_EQ(off_main.status, Status::Text);
  EXPECT_EQ(off_main.text, "hello \xc3\xa9t\xc3\xa9\n");
  auto async = read_async();
  EXPECT_EQ(async.status, Status::Text);
  EXPECT_EQ(async.text, "hello \xc3\xa9t\xc3\xa9\n");
}

TEST_F(Clipboard, ImageOnlyAndEmptyClipboardsHaveNoText) {
  hold_image();
  for (auto read : {handle_->read_text(), read_off_main(), read_async()}) {
    EXPECT_EQ(read.status, Status::NoText);
    EXPECT_EQ(read.text, "the clipboard holds no text");
  }
  gtk_clipboard_set_text(clipboard_, "x", -1);
  gtk_clipboard_clear(clipboard_);
  for (auto read : {handle_->read_text(), read_off_main(), read_async()}) {
    EXPECT_EQ(read.status, Status::NoText);
    EXPECT_EQ(read.text, "the clipboard is empty");
  }
}

TEST_F(Clipboard, AMainLoopThatNeverAnswersIsAnErrorNotAHang) {
  gtk_clipboard_set_text(clipboard_, "never read", -1);
  auto start = std::chrono::steady_clock::now();
  auto read = std::async(std::launch::async, [this] { return handle_->read_text(); }).get();
  EXPECT_EQ(read.status, Status::Error);
  EXPECT_EQ(read.text, "timed out waiting for the clipboard");
  EXPECT_GE(std::chrono::steady_clock::now() - start, ws::clipboard::kReadTimeout);
  // The request still queued on the loop finds its reader gone and does no harm.
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
}

TEST_F(Clipboard, RegistersOnce) {
  auto again = ws::clipboard::plugin()->setup(app_, app_.context());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "the clipboard facility is already registered");
  EXPECT_EQ(ws::clipboard::plugin()->name(), "clipboard-manager");
}

}  // namespace
