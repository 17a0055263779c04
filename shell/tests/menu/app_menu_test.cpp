// The shell's application menu, the zoom steps and "Paste and Match Style", against the fake app.
#include "menu/menu.hpp"

#include "app_lib.hpp"
#include "clipboard.hpp"
#include "log_capture.hpp"
#include "support/fake_app.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace wm = ws::menu;
using menu_test::LogCapture;

namespace {

// Reads one level of a menu: the children of a submenu are not visited, so comparing the result
// checks the order of that level alone.
std::vector<std::string> texts(const std::vector<wm::ItemPtr>& items) {
  std::vector<std::string> out;
  for (auto& i : items) out.push_back(i->text());
  return out;
}

// The id doubles as the text, so leaf("View") and a submenu called "View" differ in kind but not
// in text, which the matching tests rely on.
wm::ItemPtr leaf(const char* id) { return wm::new_item(id, id, true, std::nullopt).value(); }

// Without an id argument the builder gets none; tests pass kWindowSubmenuId when the submenu has
// to be recognised as the default Window one.
wm::ItemPtr submenu(const std::string& text, std::vector<wm::ItemPtr> items = {},
                    std::optional<std::string> id = std::nullopt) {
  wm::SubmenuBuilder b(text, true, std::move(id));
  for (auto& i : items) b.add(i);
  return b.build().value();
}

std::shared_ptr<wm::Menu> menu_of(std::vector<wm::ItemPtr> items) {
  auto m = std::make_shared<wm::Menu>();
  for (auto& i : items) m->append(i);
  return m;
}

// Walks the whole tree: the comparison adds 1 or 0 for the item itself and the recursion adds its
// descendants. A paste_plain inside Edit gives 0 for Edit plus 1 from its children.
int count_id(const std::vector<wm::ItemPtr>& items, std::string_view id) {
  int n = 0;
  for (auto& i : items) n += (i->id() == id) + count_id(i->items(), id);
  return n;
}

TEST(AppMenu, DefaultMenuGetsViewBeforeWindowAndPasteAtEndOfEdit) {
  ws::test::FakeApp app;
  LogCapture log;
  auto built = app_lib::build_app_menu(app);
  ASSERT_TRUE(built) << built.error();
  auto top = built.value()->items();
  // The default menu has no View, so the new one takes the Window submenu's position, 2, and
  // pushes Window to 3 and Help to 4.
  EXPECT_EQ(texts(top), (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));

  struct Expected {
    std::string id, text;
    std::optional<wm::Accelerator> accelerator;
  };
  auto view = top[2]->items();
  // Three zoom items, a separator and the full screen item make five.
  ASSERT_EQ(view.size(), 5u);
  const Expected zoom[] = {{"zoom_in", "Zoom In", wm::Accelerator{wm::kCtrl, "="}},
                           {"zoom_out", "Zoom Out", wm::Accelerator{wm::kCtrl, "-"}},
                           {"zoom_reset", "Actual Size", wm::Accelerator{wm::kCtrl, "0"}}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(view[i]->id(), zoom[i].id);
    EXPECT_EQ(view[i]->text(), zoom[i].text);
    EXPECT_EQ(view[i]->accelerator(), zoom[i].accelerator);
    EXPECT_TRUE(view[i]->enabled());
  }
  EXPECT_EQ(view[3]->predefined(), wm::Predefined::Separator);
  EXPECT_EQ(view[4]->predefined(), wm::Predefined::Fullscreen);
  EXPECT_EQ(view[4]->text(), "Toggle Full Screen");
  EXPECT_TRUE(top[2]->enabled());

  auto edit = top[1]->items();
  // The default Edit submenu has eight entries, separators included; the paste item is the ninth.
  EXPECT_EQ(edit.size(), 9u);
  EXPECT_EQ(edit.back()->id(), "paste_plain");
  EXPECT_EQ(edit.back()->text(), "Paste and Match Style");
  EXPECT_EQ(edit.back()->accelerator(), (wm::Accelerator{wm::kCtrl | wm::kShift, "V"}));
  // Counting over the whole tree also catches a second copy added under another submenu.
  EXPECT_EQ(count_id(top, "paste_plain"), 1);
  // Finding Edit must leave no trace in the log; the warning belongs to the case where it is
  // missing.
  EXPECT_TRUE(log.records().empty());
}

TEST(AppMenu, ExistingViewGetsZoomItemsOnTopAndNothingElse) {
  auto own = leaf("own_view_item");
  auto base = menu_of({submenu("Edit"), submenu("View", {own}), submenu("Window", {}, std::string(wm::kWindowSubmenuId))});
  auto built = app_lib::add_shell_items(base);
  ASSERT_TRUE(built) << built.error();
  auto top = built.value()->items();
  EXPECT_EQ(texts(top), (std::vector<std::string>{"Edit", "View", "Window"}));
  auto view = top[1]->items();
  // Three zoom items, a separator and the item that was already there. A new View also gets a full
  // screen item, but an existing one does not, so the total is again five.
  ASSERT_EQ(view.size(), 5u);
  EXPECT_EQ(view[0]->id(), "zoom_in");
  EXPECT_EQ(view[1]->id(), "zoom_out");
  EXPECT_EQ(view[2]->id(), "zoom_reset");
  EXPECT_EQ(view[3]->predefined(), wm::Predefined::Separator);
  // Compares pointers, so the application's item must be the same object moved down, not a rebuilt
  // one with equal text.
  EXPECT_EQ(view[4], own);
}

TEST(AppMenu, WithoutWindowSubmenuTheNewViewGoesLast) {
  auto built = app_lib::add_shell_items(menu_of({submenu("File"), submenu("Edit"), submenu("Window"), submenu("Help")}));
  ASSERT_TRUE(built);
  // A "Window" by text alone is not the default Window submenu.
  EXPECT_EQ(texts(built.value()->items()), (std::vector<std::string>{"File", "Edit", "Window", "Help", "View"}));
}

TEST(AppMenu, NoEditMenuWarnsAndLeavesPasteOut) {
  LogCapture log;
  // Three near misses for Edit: wrong case, a trailing space, and the right text on an item that
  // is not a submenu.
  auto built = app_lib::add_shell_items(menu_of({submenu("File"), submenu("edit"), submenu("Edit "), leaf("Edit")}));
  ASSERT_TRUE(built);
  auto top = built.value()->items();
  EXPECT_EQ(count_id(top, "paste_plain"), 0);
  // A missing Edit does not stop the rest: View is still added, and goes last because no Window id
  // is present.
  EXPECT_EQ(texts(top).back(), "View");
  auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, ws::log::Level::Warn);
  EXPECT_EQ(records[0].target, "app_lib::menu");
  EXPECT_EQ(records[0].message, "Edit submenu not found; Paste and Match Style not added");
}

TEST(AppMenu, SubmenusMatchByExactTextFirstMatchWins) {
  auto view_lower = submenu("view"), view_space = submenu("View "), view = submenu("View"), view2 = submenu("View");
  std::vector<wm::ItemPtr> items = {leaf("View"), view_lower, view_space, view, view2};
  // Index 0 has the right text but is a plain item, 1 and 2 differ in case or spacing, so the
  // submenu at 3 wins over its twin at 4.
  EXPECT_EQ(app_lib::find_view_submenu(items), view);
  EXPECT_EQ(app_lib::find_edit_submenu(items), nullptr);
  EXPECT_FALSE(app_lib::window_menu_position(items));
  items.push_back(submenu("Window", {}, std::string(wm::kWindowSubmenuId)));
  // Five items occupy 0 to 4, so the pushed Window submenu is found at 5.
  EXPECT_EQ(app_lib::window_menu_position(items), 5u);
}

TEST(AppMenu, SetAppMenuInstallsIt) {
  ws::test::FakeApp app;
  auto built = app_lib::build_app_menu(app);
  ASSERT_TRUE(built);
  // The result carries an error, so false means success.
  EXPECT_FALSE(app_lib::set_app_menu(app, built.value()));
  EXPECT_EQ(wm::app_menu(app), built.value());
}

// ---- zoom ----

class Zoom : public ::testing::Test {
 protected:
  // The handler finds the zoom state through the app, while the fixture keeps the same shared
  // object to read back what the handler stored. It has to be registered before the first choose.
  void SetUp() override { app.states().manage(zoom); }
  void choose(const std::string& id, int times = 1) {
    for (int i = 0; i < times; ++i) app_lib::handle_menu_event(app, id);
  }
  ws::test::FakeApp app;
  std::shared_ptr<app_lib::ZoomState> zoom = std::make_shared<app_lib::ZoomState>();
};

TEST_F(Zoom, StartsAtActualSize) { EXPECT_EQ(zoom->get(), 1.0); }

// Factors are compared exactly, without a tolerance. Adding 0.1 to 1.1 gives 1.2000000000000002 in
// doubles, so rounding the factor or deriving it from a step count would fail here.
TEST_F(Zoom, StepsArePlainDoubleArithmetic) {
  struct Step {
    const char* id;
    double expected;
  };
  // The rows form one sequence: each step starts from the factor the row before it left.
  const Step steps[] = {
      {"zoom_in", 1.1},  {"zoom_in", 1.2000000000000002}, {"zoom_in", 1.3000000000000003},
      {"zoom_out", 1.2000000000000002}, {"zoom_out", 1.1}, {"zoom_out", 1.0},
      {"zoom_in", 1.1},  {"zoom_reset", 1.0},
  };
  for (const auto& s : steps) {
    choose(s.id);
    EXPECT_EQ(zoom->get(), s.expected) << s.id;
    EXPECT_EQ(app.main().zoom, s.expected) << s.id;
  }
}

TEST_F(Zoom, BoundsClampAndStillReachTheWebView) {
  // Twenty steps of 0.1 from 1.0 reach the upper bound, where clamping gives exactly 3.0 whatever
  // rounding error has built up.
  choose("zoom_in", 20);
  EXPECT_EQ(zoom->get(), 3.0);
  auto calls = app.main().ops.size();
  choose("zoom_in");
  EXPECT_EQ(zoom->get(), 3.0);
  // The factor stays at 3.0, yet one more operation shows that the web view is still told.
  EXPECT_EQ(app.main().ops.size(), calls + 1);

  choose("zoom_reset");
  choose("zoom_out", 5);
  // Rounding leaves five steps down just above the lower bound, so it takes a sixth, which would
  // land near 0.4, to be clamped to exactly 0.5.
  EXPECT_EQ(zoom->get(), 0.5000000000000001);
  choose("zoom_out");
  EXPECT_EQ(zoom->get(), 0.5);
  choose("zoom_out");
  EXPECT_EQ(zoom->get(), 0.5);
  EXPECT_EQ(app.main().zoom, 0.5);
}

TEST_F(Zoom, RefusedZoomWarnsAndKeepsTheLastAcceptedFactor) {
  LogCapture log;
  choose("zoom_in");
  // The failure stays in force until it is cleared, so both the next step and the reset are
  // refused.
  app.main().fail("set_zoom", "view is gone");
  choose("zoom_in");
  // The factor is kept only once the web view accepts it; the refused 1.2000000000000002 leaves
  // 1.1 in place.
  EXPECT_EQ(zoom->get(), 1.1);
  choose("zoom_reset");
  auto records = log.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, ws::log::Level::Warn);
  EXPECT_EQ(records[0].target, "app_lib::menu");
  EXPECT_EQ(records[0].message, "failed to set webview zoom to 1.2000000000000002: view is gone");
  EXPECT_EQ(records[1].message, "failed to set webview zoom to 1: view is gone");
  // The next step starts again from the last accepted factor.
  app.main().failures.clear();
  // Stepping from 1.1 gives 1.2000000000000002; had the refused reset been stored, this step would
  // give 1.1.
  choose("zoom_in");
  EXPECT_EQ(zoom->get(), 1.2000000000000002);
}

TEST_F(Zoom, NoMainWindowAndOtherIdsChangeNothing) {
  // Ids must match exactly: a longer id, another case, an empty id and a mere prefix of
  // paste_plain all leave the web view untouched.
  for (const char* id : {"zoom_reset_", "ZOOM_IN", "ws:item-1", "", "paste"}) choose(id);
  EXPECT_TRUE(app.main().ops.empty());
  EXPECT_EQ(zoom->get(), 1.0);
  // With no window to accept the zoom, the stored factor must not move ahead of what is shown.
  app.remove_window("main");
  choose("zoom_in");
  EXPECT_EQ(zoom->get(), 1.0);
}

// ---- Paste and Match Style ----

// Answers through the app's main queue, as GTK's clipboard answers on a later turn of the loop.
class FakeClipboard : public ws::clipboard::ClipboardHandle {
 public:
  FakeClipboard(ws::AppHandle& app, ws::clipboard::TextRead r) : app_(app), result(std::move(r)) {}
  ws::clipboard::TextRead read_text() override {
    ++sync_reads;
    return result;
  }
  // The result is copied when the read is requested, not when the answer is delivered, so changing
  // it in between affects later reads only.
  void read_text_async(TextCallback done) override {
    ++async_reads;
    // Compares with the thread that built the fake, to catch a read moved to a worker; the
    // counters are atomic because such a read would come from another thread.
    if (std::this_thread::get_id() != test_thread) ++async_reads_off_main;
    app_.run_on_main([done = std::move(done), r = result] { done(r); });
  }
  ws::AppHandle& app_;
  ws::clipboard::TextRead result;
  std::thread::id test_thread = std::this_thread::get_id();
  std::atomic<int> sync_reads{0}, async_reads{0}, async_reads_off_main{0};
};

using Status = ws::clipboard::TextRead::Status;

class Paste : public ::testing::Test {
 protected:
  // Registers the fake under the interface type, the key the handler looks it up by, so it must
  // run before the menu event.
  void give(Status status, std::string text) {
    clipboard = std::make_shared<FakeClipboard>(app, ws::clipboard::TextRead{status, std::move(text)});
    app.states().manage<ws::clipboard::ClipboardHandle>(clipboard);
  }
  ws::test::FakeApp app;
  std::shared_ptr<FakeClipboard> clipboard;
  LogCapture log;
};

TEST_F(Paste, TextIsEmittedAsPastePlainOnceTheClipboardAnswersOnTheLoop) {
  give(Status::Text, "hello \"world\"\n");
  app_lib::handle_menu_event(app, "paste_plain");
  // Nothing waits for the clipboard inside the menu event: the answer comes from the loop.
  EXPECT_TRUE(app.events_snapshot().empty());
  // Runs the queued answer; the count of one shows that nothing else was posted.
  EXPECT_EQ(app.run_main(), 1u);
  auto events = app.events_snapshot();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "paste-plain");
  EXPECT_EQ(events[0].payload, ws::Json("hello \"world\"\n"));
  EXPECT_EQ(clipboard->async_reads, 1);
  EXPECT_EQ(clipboard->async_reads_off_main, 0);
  EXPECT_EQ(clipboard->sync_reads, 0);
  EXPECT_TRUE(log.records().empty());
}

TEST_F(Paste, NoTextOrAnUnreadableClipboardLogsAtDebugAndSendsNothing) {
  // When the status is not Text, the text field carries the reason, which ends up in the log
  // message.
  const std::pair<Status, const char*> cases[] = {{Status::NoText, "the clipboard holds no text"},
                                                  {Status::NoText, "the clipboard is empty"},
                                                  {Status::Error, "no display"}};
  for (auto [status, why] : cases) {
    ws::test::FakeApp fresh;
    fresh.states().manage<ws::clipboard::ClipboardHandle>(
        std::make_shared<FakeClipboard>(fresh, ws::clipboard::TextRead{status, why}));
    app_lib::handle_menu_event(fresh, "paste_plain");
    fresh.run_main();
    EXPECT_TRUE(fresh.events_snapshot().empty()) << why;
  }
  // No clipboard is registered at all, which gives the fourth record after the three cases above.
  ws::test::FakeApp no_facility;
  app_lib::handle_menu_event(no_facility, "paste_plain");
  EXPECT_TRUE(no_facility.events_snapshot().empty());
  auto records = log.records();
  ASSERT_EQ(records.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i].level, ws::log::Level::Debug);
    EXPECT_EQ(records[i].target, "app_lib::menu");
    const std::string why = i < 3 ? cases[i].second : "the clipboard facility is not registered";
    EXPECT_EQ(records[i].message, "paste and match style: no clipboard text: " + why);
  }
}

TEST_F(Paste, FailedEmitWarns) {
  give(Status::Text, "x");
  app.emit_ok = false;
  app_lib::handle_menu_event(app, "paste_plain");
  app.run_main();
  auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, ws::log::Level::Warn);
  // Searching from position 0 makes this a prefix check; the emitter's own error text after it is
  // left open.
  EXPECT_EQ(records[0].message.rfind("failed to emit paste-plain: ", 0), 0u) << records[0].message;
}

TEST_F(Paste, EachPasteReadsTheClipboardOnceInOrder) {
  give(Status::Text, "one");
  app_lib::handle_menu_event(app, "paste_plain");
  // Changed after the first request but before the loop runs: the first answer must still be
  // "one".
  clipboard->result.text = "two";
  app_lib::handle_menu_event(app, "paste_plain");
  EXPECT_EQ(app.run_main(), 2u);
  auto events = app.events_snapshot();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload, ws::Json("one"));
  EXPECT_EQ(events[1].payload, ws::Json("two"));
}

}  // namespace
