/*
 * Tests how window geometry is saved and put back: reading the state file, finding the
 * configuration folder, replacing a file whole, and restoring, tracking and writing a window's
 * state. Most cases put a state file in a temporary folder, build a handle over it, call restore
 * on a fake window, then look at its fields and its list of operations. Order matters when saving:
 * a window goes through restore before track_event records anything for it, and the plugin needs
 * setup before window events. Calls that return an optional error succeed when it is empty, hence
 * ASSERT_FALSE around them.
 */
#include "window_state.hpp"

#include "facilities/temp_dir.hpp"
#include "support/fake_app.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wst = ws::window_state;
using placement_test::TempDir;

namespace {

// A complete entry with all ten fields. Cases change one field of it at a time, so a refusal can
// only come from that change.
const std::string kMain =
    R"({"width":1200,"height":800,"x":40,"y":30,"prev_x":0,"prev_y":0,"maximized":false,"visible":true,"decorated":true,"fullscreen":false})";

// The value is parsed as JSON, so text needs its own quotes: "1200" with quotes becomes a string,
// without them a number. Assigning by key replaces or adds, so it can't produce a repeated key;
// the duplicate case below is spelled out in full for that reason.
std::string entry_with(const std::string& replace_key, const std::string& value) {
  auto j = ws::OrderedJson::parse(kMain);
  j[replace_key] = ws::OrderedJson::parse(value);
  return j.dump();
}

// One file text and the verdict on the whole of it: readable is false as soon as any entry is bad,
// even if the others are fine.
struct ReadCase {
  const char* name;
  std::string text;
  bool readable;
};

}  // namespace

// Reading is all or nothing, and no value is converted or clamped to make it fit. An empty map is
// a valid file with no windows, while an empty text is refused.
TEST(SavedWindowStateReader, AcceptsOrRefusesTheWholeFile) {
  // Used beside a good "main" entry, to show that one incomplete window refuses the file for both.
  const std::string missing_prev_y =
      R"({"width":10,"height":10,"x":0,"y":0,"prev_x":0,"maximized":false,"visible":true,"decorated":true,"fullscreen":false})";
  // Sizes are unsigned 32-bit and positions signed 32-bit, so the limits are tried on both sides:
  // width 4294967295 passes and 4294967296 is refused instead of wrapping to 0. A fraction is
  // refused by its form, so 1.0 fails although it equals a whole number. The array form needs
  // exactly ten values.
  const std::vector<ReadCase> cases = {
      {"valid object", R"({"main":)" + kMain + "}", true},
      {"array form", R"({"main":[1200,800,40,30,0,0,false,true,true,false]})", true},
      {"array of nine", R"({"main":[1200,800,40,30,0,0,false,true,true]})", false},
      {"array of eleven", R"({"main":[1200,800,40,30,0,0,false,true,true,false,1]})", false},
      {"unknown keys ignored", R"({"main":)" + entry_with("extra", R"({"a":1,"a":2})") + "}", true},
      {"duplicate key",
       R"({"main":{"width":1,"width":2,"height":800,"x":40,"y":30,"prev_x":0,"prev_y":0,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}})",
       false},
      {"another window misses prev_y", R"({"main":)" + kMain + R"(,"other":)" + missing_prev_y + "}", false},
      {"width -1", R"({"main":)" + entry_with("width", "-1") + "}", false},
      {"width 4294967295", R"({"main":)" + entry_with("width", "4294967295") + "}", true},
      {"width 4294967296", R"({"main":)" + entry_with("width", "4294967296") + "}", false},
      {"x 2147483647", R"({"main":)" + entry_with("x", "2147483647") + "}", true},
      {"x 2147483648", R"({"main":)" + entry_with("x", "2147483648") + "}", false},
      {"x -2147483649", R"({"main":)" + entry_with("x", "-2147483649") + "}", false},
      {"width 1.5", R"({"main":)" + entry_with("width", "1.5") + "}", false},
      {"height 1.0", R"({"main":)" + entry_with("height", "1.0") + "}", false},
      {"width as text", R"({"main":)" + entry_with("width", R"("1200")") + "}", false},
      {"maximized as number", R"({"main":)" + entry_with("maximized", "1") + "}", false},
      {"key case differs", R"({"main":)" + entry_with("Width", "5") + "}", true},  // ignored; "width" still there
      {"not an object", R"([1,2])", false},
      {"entry is a string", R"({"main":"x"})", false},
      {"truncated", R"({"main":)" + kMain, false},
      {"empty", "", false},
      {"empty map", "{}", true},
  };
  for (const auto& c : cases) {
    auto states = wst::parse_state_file(c.text);
    EXPECT_EQ(states.has_value(), c.readable) << c.name << ": " << states.error();
  }
}

// The array form has no keys, so position alone gives each value its field. The six numbers all
// differ, so swapping any two of them would fail here.
TEST(SavedWindowStateReader, ReadsValuesInDeclarationOrder) {
  auto from_array = wst::parse_state_file(R"({"main":[1,2,-3,4,5,-6,true,false,false,true]})");
  ASSERT_TRUE(from_array);
  const auto& s = from_array->at("main");
  EXPECT_EQ(s.width, 1u);
  EXPECT_EQ(s.height, 2u);
  EXPECT_EQ(s.x, -3);
  EXPECT_EQ(s.y, 4);
  EXPECT_EQ(s.prev_x, 5);
  EXPECT_EQ(s.prev_y, -6);
  EXPECT_TRUE(s.maximized);
  EXPECT_FALSE(s.visible);
  EXPECT_FALSE(s.decorated);
  EXPECT_TRUE(s.fullscreen);
  // What the facility writes reads back the same.
  auto again = wst::parse_state_file(wst::serialize_state_file(*from_array));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->at("main"), s);
}

// The neutral state is visible and decorated with everything else zero or false. The second text
// differs only in its eighth value, visible, and that alone must make it unequal.
TEST(SavedWindowStateReader, NeutralEntryWithAndWithoutVisibleFalse) {
  auto neutral = wst::parse_state_file(R"({"main":[0,0,0,0,0,0,false,true,true,false]})");
  ASSERT_TRUE(neutral);
  EXPECT_EQ(neutral->at("main"), wst::SavedWindowState::neutral());
  auto hidden = wst::parse_state_file(R"({"main":[0,0,0,0,0,0,false,false,true,false]})");
  ASSERT_TRUE(hidden);
  EXPECT_NE(hidden->at("main"), wst::SavedWindowState::neutral());
}

namespace {

// GLib reads the variables once per process: each case asks in a child process of its own, with `env` set (a null
// value unsets the variable).
std::string config_dir_in_child(const std::vector<std::pair<const char*, const char*>>& env) {
  // The child has its own memory after fork, so its answer has to come back through a pipe.
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // Runs in the child only, so the test process keeps its own environment and the next case
    // starts from it unchanged.
    for (auto [name, value] : env) value ? ::setenv(name, value, 1) : ::unsetenv(name);
    auto dir = wst::app_config_dir("chat.corvessa");
    std::string out = dir ? dir->string() : "<none>";
    ssize_t ignored = ::write(fds[1], out.data(), out.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent has closed its write end by now; otherwise the read loop below would wait forever
  // for an end of file, since a writer would still be open.
  std::string out;
  char buf[256];
  // Collects pieces of up to 256 bytes until the child exits and read returns 0. Reading comes
  // before waitpid, so a long answer can't leave the child stuck on a full pipe while the parent
  // waits for it.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return out;
}

}  // namespace

TEST(AppConfigDir, FollowsXdgConfigHomeThenHome) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_TRUE(pw && pw->pw_dir);
  // Copied into a string because getpwuid returns storage that a later call may overwrite. It is
  // the expected home for the case with neither variable set.
  const std::string user_home = pw->pw_dir;
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    std::string dir;
  };
  // Each expected folder is the configuration home with the identifier appended. Cases that fall
  // back to HOME set it as well, so the result doesn't depend on the account running the tests.
  const std::vector<Case> cases = {
      {"XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "/x/conf"}}, "/x/conf/chat.corvessa"},
      {"relative XDG_CONFIG_HOME is ignored", {{"XDG_CONFIG_HOME", "relative/conf"}, {"HOME", "/home/u"}},
       "/home/u/.config/chat.corvessa"},
      // Edge cases GLib settles: an empty variable counts as unset, and without HOME the user's entry gives the home.
      {"empty XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/chat.corvessa"},
      {"unset XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", nullptr}, {"HOME", "/home/u"}}, "/home/u/.config/chat.corvessa"},
      {"no HOME either", {{"XDG_CONFIG_HOME", nullptr}, {"HOME", nullptr}}, user_home + "/.config/chat.corvessa"},
  };
  for (const auto& c : cases) EXPECT_EQ(config_dir_in_child(c.env), c.dir) << c.name;
  // An empty identifier gives no folder at all, rather than the bare configuration home that
  // applications share. This can run in the test process because no folder is expected back.
  EXPECT_FALSE(wst::app_config_dir(""));
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
  TempDir tmp;
  // The folder "sub" doesn't exist yet, so the first write has to create it and the second has to
  // replace an existing file.
  auto file = tmp.path() / "sub" / ".window-state.json";
  ASSERT_FALSE(wst::write_file_atomically(file, "one"));
  ASSERT_FALSE(wst::write_file_atomically(file, "two"));
  EXPECT_EQ(placement_test::read_text(file), "two");
  int entries = 0;
  // Counts whatever is in the folder, hidden names included. Exactly one entry means that neither
  // write left its temporary file beside the target.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
}

namespace {

// The text is on disk before the handle exists, so the handle finds it whenever it reads. The
// caller keeps the TempDir alive for as long as the handle is used, because its destructor removes
// the folder.
std::shared_ptr<wst::WindowStateHandle> handle_with(const TempDir& tmp, const std::string& text) {
  auto file = tmp.path() / wst::kDefaultFilename;
  placement_test::write_text(file, text);
  return std::make_shared<wst::WindowStateHandle>(wst::Options{}, file);
}

}  // namespace

TEST(WindowStateRestore, AppliesSizePositionAndStatesUnderTheFlags) {
  TempDir tmp;
  auto handle = handle_with(tmp, R"({"main":[1200,800,40,30,0,0,true,true,true,true]})");
  ws::test::FakeWindow w;
  ASSERT_FALSE(handle->restore(w, 39));
  EXPECT_EQ(w.width, 1200u);
  EXPECT_EQ(w.height, 800u);
  EXPECT_EQ(w.x, 40);
  EXPECT_EQ(w.y, 30);
  EXPECT_TRUE(w.maximized);
  EXPECT_TRUE(w.fullscreen);

  // The same entry restored with the size flag alone. Comparing the whole operation list shows
  // that the saved position, maximized and fullscreen values cause no call at all.
  ws::test::FakeWindow size_only;
  ASSERT_FALSE(handle->restore(size_only, wst::SIZE));
  EXPECT_EQ(size_only.ops, std::vector<std::string>{"set_size"});
}

// One zero side is enough to skip the size, here width 0 with height 800, while the position in
// the same entry is still applied.
TEST(WindowStateRestore, NeverAppliesAZeroSize) {
  TempDir tmp;
  auto handle = handle_with(tmp, R"({"main":[0,800,5,6,0,0,false,false,true,false]})");
  ws::test::FakeWindow w;
  // Gives the window a size unlike the saved one, so a size applied by mistake would show.
  w.width = 1460;
  w.height = 960;
  ASSERT_FALSE(handle->restore(w, 39));
  EXPECT_EQ(std::count(w.ops.begin(), w.ops.end(), "set_size"), 0);
  EXPECT_EQ(w.width, 1460u);
  EXPECT_EQ(w.x, 5);
  // Visibility is outside flags 39.
  EXPECT_EQ(std::count(w.ops.begin(), w.ops.end(), "hide"), 0);
}

// Saved sides at the edges of the 32-bit range, each as the width and as the height of an otherwise normal entry.
struct SideCase {
  std::uint32_t side;
  bool fits_monitor;     // within a 1600x1000 monitor
  bool fits_no_monitor;  // with no monitor known: anything a signed int holds
};
// 900 fits as either side of a 1600x1000 monitor. 2147483647 is the largest signed 32-bit value,
// so it passes only when no monitor limits it; one more is refused even then, and 0 never fits.
const SideCase kSides[] = {
    {0, false, false},
    {900, true, true},
    {2147483647u, false, true},
    {2147483648u, false, false},
    {4294967295u, false, false},
};

TEST(WindowStateRestore, SizesOutsideTheMonitorRangeAreNotApplied) {
  const std::vector<wst::MonitorRect> one = {{0, 0, 1600, 1000}};
  // Two monitors side by side span 3520x1200 pixels; a size across both still fits.
  const std::vector<wst::MonitorRect> two = {{0, 0, 1600, 1000}, {1600, -200, 1920, 1080}};
  // The other side stays at an ordinary 800 or 1200, which fits by itself, so the side under test
  // decides the result. An empty list stands for no known monitor.
  for (const auto& c : kSides) {
    EXPECT_EQ(wst::size_fits_monitors(c.side, 800, one), c.fits_monitor) << "width " << c.side;
    EXPECT_EQ(wst::size_fits_monitors(1200, c.side, one), c.fits_monitor) << "height " << c.side;
    EXPECT_EQ(wst::size_fits_monitors(c.side, 800, {}), c.fits_no_monitor) << "width " << c.side;
    EXPECT_EQ(wst::size_fits_monitors(1200, c.side, {}), c.fits_no_monitor) << "height " << c.side;
  }
  // The limit is the box around all monitors: the second one ends at x 1600 + 1920 = 3520, and
  // together they run from y -200 to 1000, which is 1200 high. One pixel more on either side is
  // refused.
  EXPECT_TRUE(wst::size_fits_monitors(3520, 1200, two));
  EXPECT_FALSE(wst::size_fits_monitors(3521, 1200, two));
  EXPECT_FALSE(wst::size_fits_monitors(3520, 1201, two));

  // Through restore (no display here): a size that does not fit leaves the window's own size, and the position
  // is still applied.
  for (const auto& c : kSides) {
    for (bool as_width : {true, false}) {
      TempDir tmp;
      // The tested side takes one place and a normal value the other: 900 gives 900x800 as the
      // width and 1200x900 as the height.
      const std::string w = as_width ? std::to_string(c.side) : "1200", h = as_width ? "800" : std::to_string(c.side);
      auto handle = handle_with(tmp, R"({"main":[)" + w + "," + h + R"(,40,30,0,0,false,true,true,false]})");
      ws::test::FakeWindow win;
      win.width = 1460;
      win.height = 960;
      ASSERT_FALSE(handle->restore(win, 39)) << c.side;
      // Looks at the recorded operation as well as the size, so a set_size call that changed
      // nothing would still be noticed.
      const bool applied = std::count(win.ops.begin(), win.ops.end(), "set_size") == 1;
      // With no display there are no monitors to measure, so the expectation is the one for an
      // empty list: 2147483647 is applied here although it exceeds any monitor in the table above.
      EXPECT_EQ(applied, c.fits_no_monitor) << (as_width ? "width " : "height ") << c.side;
      if (!applied) {
        EXPECT_EQ(win.size(), (std::pair<unsigned, unsigned>{1460, 960})) << c.side;
      }
      EXPECT_EQ(win.x, 40) << c.side;
    }
  }
}

TEST(WindowStateRestore, AWindowOperationErrorIsReturned) {
  TempDir tmp;
  auto handle = handle_with(tmp, R"({"main":[1200,800,40,30,0,0,false,true,true,false]})");
  ws::test::FakeWindow w;
  // Makes the fake window's set_position report this text, which restore must hand back unchanged
  // instead of carrying on as if it had worked.
  w.fail("set_position", "no position today");
  EXPECT_EQ(handle->restore(w, 39), std::optional<std::string>("no position today"));
}

TEST(WindowStateSave, KeepsTheRestoredGeometryWhileMaximized) {
  TempDir tmp;
  // Neither the folder "conf" nor the file exists: restore must accept that without an error, and
  // save must create both.
  auto file = tmp.path() / "conf" / wst::kDefaultFilename;
  wst::WindowStateHandle handle(wst::Options{}, file);
  ws::test::FakeApp app;
  auto& w = app.main();
  w.width = 1460;
  w.height = 960;
  w.x = 10;
  w.y = 20;
  ASSERT_FALSE(handle.restore(w, 39));  // nothing saved yet: starts tracking with the window's own geometry
  w.visible = true;
  w.width = 900;
  w.height = 700;
  w.x = 100;
  w.y = 50;
  // Seen while the window is not maximized, so 900x700 at 100,50 becomes the remembered geometry
  // and the earlier position 10,20 moves to prev_x and prev_y.
  handle.track_event(w);
  // Maximizing changes the reported size, not the remembered one.
  w.maximized = true;
  w.width = 1600;
  w.height = 1000;
  w.x = 0;
  w.y = 0;
  // No event is tracked after maximizing, so save itself has to look at the app's windows to learn
  // that maximized is now true, and must still keep 900x700 over the reported 1600x1000.
  ASSERT_FALSE(handle.save(app));
  auto saved = wst::parse_state_file(placement_test::read_text(file));
  ASSERT_TRUE(saved);
  const auto& s = saved->at("main");
  EXPECT_EQ(s.width, 900u);
  EXPECT_EQ(s.height, 700u);
  EXPECT_EQ(s.x, 100);
  EXPECT_EQ(s.y, 50);
  EXPECT_EQ(s.prev_x, 10);
  EXPECT_EQ(s.prev_y, 20);
  EXPECT_TRUE(s.maximized);
}

TEST(WindowStateSave, IgnoresUntrackedAndDeniedWindows) {
  TempDir tmp;
  wst::Options options;
  options.denylist = {"tool"};
  wst::WindowStateHandle handle(options, tmp.path() / wst::kDefaultFilename);
  ws::test::FakeWindow main("main"), tool("tool");
  main.visible = tool.visible = true;
  main.width = tool.width = 300;
  main.height = tool.height = 200;
  handle.track_event(main);  // not restored yet: its first events must not overwrite the saved entry
  EXPECT_FALSE(handle.cached("main"));
  // Unlike main, this window does go through restore, so only the denylist can keep it out of the
  // cache. Restoring a denied window is not an error.
  ASSERT_FALSE(handle.restore(tool, 39));
  handle.track_event(tool);
  EXPECT_FALSE(handle.cached("tool"));
}

TEST(WindowStatePlugin, LoadsTheFileAtSetupAndRestoresOnlyWindowsNotSkipped) {
  const std::string id = placement_test::config_identifier();
  // Written before setup, which reads it from the folder named after the identifier.
  placement_test::write_text(placement_test::process_config_home() / id / wst::kDefaultFilename,
                             R"({"main":[1200,800,40,30,0,0,false,true,true,false],"aux":[300,200,1,2,0,0,false,true,true,false]})");
  ws::test::FakeApp app;
  app.mutable_context().identifier = id;
  auto plugin = wst::Builder().with_state_flags(39).skip_initial_state("main").build();
  EXPECT_EQ(plugin->name(), "window-state");
  ASSERT_FALSE(plugin->setup(app, app.context()));
  auto handle = app.state<wst::WindowStateHandle>();
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->options().flags, 39u);
  plugin->on_window_created(app, app.main());
  // The file has an entry for main, so an empty operation list shows that skipping the initial
  // state really prevented the restore. The aux window below takes the same path without being
  // skipped.
  EXPECT_TRUE(app.main().ops.empty());
  ws::test::FakeWindow aux("aux");
  plugin->on_window_created(app, aux);
  EXPECT_EQ(aux.width, 300u);
  EXPECT_EQ(aux.x, 1);
}

TEST(WindowStateWrite, AnEarlierSnapshotNeverOverwritesALaterOne) {
  TempDir tmp;
  auto file = tmp.path() / wst::kDefaultFilename;
  wst::WindowStateHandle handle(wst::Options{}, file);
  ws::test::FakeWindow w;
  w.visible = true;
  w.width = 300;
  w.height = 200;
  ASSERT_FALSE(handle.restore(w, 39));
  // Taken at width 300; the later snapshot holds 640 and a higher generation, which is what lets
  // write tell old from new whatever order they arrive in.
  auto earlier = handle.snapshot();
  w.width = 640;
  handle.track_event(w);
  auto later = handle.snapshot();
  ASSERT_TRUE(earlier && later);
  EXPECT_LT(earlier->generation, later->generation);
  // The later write finishes first; the earlier one, arriving after, is dropped.
  ASSERT_FALSE(handle.write(*later));
  // Dropping an outdated snapshot counts as success, so no error comes back; the width read next
  // shows that the file kept 640.
  ASSERT_FALSE(handle.write(*earlier));
  EXPECT_EQ(wst::parse_state_file(placement_test::read_text(file))->at("main").width, 640u);
  // A save after both still lands.
  w.width = 800;
  handle.track_event(w);
  ASSERT_FALSE(handle.flush());
  EXPECT_EQ(wst::parse_state_file(placement_test::read_text(file))->at("main").width, 800u);
}

TEST(WindowStatePlugin, SettledMovesAreWrittenOnTheBlockingPoolAndExitWritesTheLastState) {
  const std::string id = placement_test::config_identifier();
  const auto file = placement_test::process_config_home() / id / wst::kDefaultFilename;
  ws::test::FakeApp app;
  app.mutable_context().identifier = id;
  auto plugin = wst::Builder().build();
  ASSERT_FALSE(plugin->setup(app, app.context()));
  auto& w = app.main();
  w.visible = true;
  w.width = 500;
  w.height = 400;
  // Has to come before any event, because this is where the window starts being tracked.
  plugin->on_window_created(app, w);

  // The write waits for the burst to settle on the loop's timer, then goes to a pool thread; the loop itself
  // never touches the file.
  w.width = 700;
  plugin->on_window_event(app, w, "resized");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Each turn blocks until some source is ready, which is how the settle timer gets to run; the
  // ten-second limit is checked between turns.
  while (app.blocking_spawned() == 0 && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  ASSERT_EQ(app.blocking_spawned(), 1);
  // The write runs on another thread, so the file may only be read once that task has finished.
  app.join_tasks();
  EXPECT_EQ(wst::parse_state_file(placement_test::read_text(file))->at("main").width, 700u);

  // At exit the last state is on disk when on_exit returns, with the pending timer dropped.
  w.width = 900;
  plugin->on_window_event(app, w, "resized");
  plugin->on_exit(app);
  // The loop has not run since the last event, so its timer can't have fired, and nothing is
  // joined before reading. The width 900 must therefore come from on_exit, and the unchanged count
  // below shows that it wrote without the pool.
  EXPECT_EQ(wst::parse_state_file(placement_test::read_text(file))->at("main").width, 900u);
  EXPECT_EQ(app.blocking_spawned(), 1);
}
