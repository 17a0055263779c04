// The setup hook, the window-state guard and the second-launch handler, against the fake app.
#include "app_lib.hpp"
#include "deep_link.hpp"
#include "local_file/local_file.hpp"
#include "setup.hpp"
#include "upload_session/upload_session.hpp"
#include "window_state.hpp"

#include "facilities/launch_args_double.hpp"
#include "facilities/temp_dir.hpp"
#include "support/fake_app.hpp"

#include "window_shell/log.hpp"

#include <gtest/gtest.h>

namespace wst = ws::window_state;
using placement_test::TempDir;

namespace {

// An entry is an array. It starts with width, height, x and y, and its last four flags are
// maximized, visible, decorated and fullscreen, so this one is a plain visible 1200 by 800 window
// at 40,30.
const char* kNormalMain = R"({"main":[1200,800,40,30,0,0,false,true,true,false]})";

// A fake app with the window-state facility set up over a temporary configuration folder.
struct PlacedApp {
  // Declared before file, whose initializer uses it. The constructor also puts it in the app
  // context, so the facility and the test agree on one folder.
  std::string identifier = placement_test::config_identifier();
  ws::test::FakeApp app;
  std::filesystem::path file = placement_test::process_config_home() / identifier / wst::kDefaultFilename;

  // The state file has to be written before start_plugins, since the guard and the facility read
  // it there. With nullopt no file is written, which stands for a first start.
  explicit PlacedApp(std::optional<std::string> state_file = std::nullopt) {
    app.mutable_context().identifier = identifier;
    if (state_file) placement_test::write_text(file, *state_file);
  }
  // The order of run(): the guard first, then the facility loads the file.
  void start_plugins() {
    ASSERT_FALSE(app_lib::window_state_guard_plugin()->setup(app, app.context()));
    // Skipping the initial state of main keeps on_window_created from touching that window.
    // Restoring and showing it is left to place_main_window, so the operations recorded later are
    // those of the placement alone.
    auto facility = wst::Builder().with_state_flags(39).skip_initial_state("main").build();
    ASSERT_FALSE(facility->setup(app, app.context()));
    facility->on_window_created(app, app.main());
  }
};

using Ops = std::vector<std::string>;

}  // namespace

TEST(SetupSteps, RunInOrderAndTheFirstErrorStopsTheRest) {
  const std::vector<std::string> names = {"notifications", "upload client", "launch files", "main window", "menu"};
  // The value -1 is the run in which nothing fails; the other values are the index of the step
  // that does.
  for (int failing = -1; failing < static_cast<int>(names.size()); ++failing) {
    if (failing == 2) continue;  // recording launch files cannot fail
    std::vector<std::string> ran;
    auto step = [&](int i) {
      // i is copied because this lambda outlives the call of step. The references are to variables
      // that live until the end of the loop body, longer than the steps are used.
      return [&, i](ws::AppHandle&) -> std::optional<std::string> {
        ran.push_back(names[i]);
        if (i == failing) return "step " + names[i] + " failed";
        return std::nullopt;
      };
    };
    app_lib::SetupSteps steps;
    steps.init_desktop_notifications = step(0);
    steps.manage_upload_session_state = step(1);
    // This step returns nothing, so the result of the recorder is dropped; it runs just to note
    // its place in the order.
    steps.record_launch_files = [&](ws::AppHandle& app) { step(2)(app); };
    steps.place_main_window = step(3);
    steps.build_and_set_app_menu = step(4);
    ws::test::FakeApp app;
    auto result = app_lib::run_setup_steps(app, steps);
    if (failing < 0) {
      EXPECT_FALSE(result);
      EXPECT_EQ(ran, names);
    } else {
      EXPECT_EQ(result, std::optional<std::string>("step " + names[failing] + " failed"));
      // The failing step itself has run, hence the + 1. With failing = 3 the list holds the first
      // four names, and the menu step was never called.
      EXPECT_EQ(ran, std::vector<std::string>(names.begin(), names.begin() + failing + 1)) << failing;
    }
  }
}

TEST(SetupSteps, AFailedNotificationStartLeavesTheWindowHiddenAndNoClientBuilt) {
  PlacedApp placed;
  placed.start_plugins();
  auto steps = app_lib::default_setup_steps();
  // Just the first step is replaced. The others stay the real ones, so the checks below would
  // notice if one of them ran after the error.
  steps.init_desktop_notifications = [](ws::AppHandle&) { return std::optional<std::string>("no notifications"); };
  EXPECT_EQ(app_lib::run_setup_steps(placed.app, steps), std::optional<std::string>("no notifications"));
  EXPECT_FALSE(placed.app.main().visible);
  // Empty also because start_plugins leaves the main window alone.
  EXPECT_TRUE(placed.app.main().ops.empty());
  // The upload session state is registered by the second step, so its absence shows that the steps
  // stopped before it.
  EXPECT_FALSE(placed.app.state<app_lib::upload_session::UploadSessionState>());
}

TEST(PlaceMainWindow, PlacementByStateFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    Ops ops;
  };
  // The expected operations are in order. Without a usable main entry the window is maximized;
  // with one it is restored. A neutral entry has size 0 by 0, so no set_size is expected, and it
  // is maximized unless it was saved as hidden. A size of 1200 by 800 is applied as it stands,
  // with no maximize.
  const std::vector<Case> cases = {
      {"first start", std::nullopt, {"maximize", "show", "set_focus"}},
      {"normal entry", kNormalMain, {"set_size", "set_position", "show", "set_focus"}},
      {"neutral entry", R"({"main":[0,0,0,0,0,0,false,true,true,false]})",
       {"set_position", "maximize", "show", "set_focus"}},
      {"neutral but hidden", R"({"main":[0,0,0,0,0,0,false,false,true,false]})",
       {"set_position", "show", "set_focus"}},
      {"maximized entry (guard deletes it)", R"({"main":[1200,800,40,30,0,0,true,true,true,false]})",
       {"maximize", "show", "set_focus"}},
      {"fullscreen entry (guard deletes it)", R"({"main":[1200,800,40,30,0,0,false,true,true,true]})",
       {"maximize", "show", "set_focus"}},
      {"unreadable file", R"({"main":[1200,800,40,30,0,0,false,true,true,false],"aux":{"width":1}})",
       {"maximize", "show", "set_focus"}},
      {"no main entry", R"({"aux":[1200,800,40,30,0,0,false,true,true,false]})", {"maximize", "show", "set_focus"}},
  };
  for (const auto& c : cases) {
    // A new app for each row, so the recorded operations start empty.
    PlacedApp placed(c.file);
    placed.start_plugins();
    EXPECT_FALSE(app_lib::place_main_window(placed.app)) << c.name;
    EXPECT_EQ(placed.app.main().ops, c.ops) << c.name;
    // Holds for the fullscreen row too: with its file deleted by the guard, that start looks like
    // a first one.
    EXPECT_FALSE(placed.app.main().fullscreen) << c.name;
    // Even an entry saved as hidden ends with a visible and focused window.
    EXPECT_TRUE(placed.app.main().visible && placed.app.main().focused) << c.name;
  }
}

TEST(PlaceMainWindow, AWindowErrorEndsThePlacement) {
  // These are the three operations of a first start, so each of them fails once with no state file
  // present.
  for (const std::string op : {"maximize", "show", "set_focus"}) {
    PlacedApp placed;
    placed.start_plugins();
    placed.app.main().fail(op, op + " refused");
    EXPECT_EQ(app_lib::place_main_window(placed.app), std::optional<std::string>(op + " refused"));
    // The fake records an operation even when it is told to fail. The refused one being last
    // proves that nothing was tried after it.
    EXPECT_EQ(placed.app.main().ops.back(), op);
  }
  // set_size is reached just when a saved size is restored, so this case needs a state file.
  PlacedApp restore_fails(kNormalMain);
  restore_fails.start_plugins();
  restore_fails.app.main().fail("set_size", "size refused");
  EXPECT_EQ(app_lib::place_main_window(restore_fails.app), std::optional<std::string>("size refused"));
  // The restore comes before show, so its error leaves the window hidden.
  EXPECT_FALSE(restore_fails.app.main().visible);
}

TEST(PlaceMainWindow, NoMainWindowIsNotAnErrorButAMissingFacilityIs) {
  PlacedApp no_window;
  no_window.start_plugins();
  // Removed after the facility has started, so the window is the one thing absent during the
  // placement.
  no_window.app.remove_window("main");
  EXPECT_FALSE(app_lib::place_main_window(no_window.app));

  // Without start_plugins no window-state facility is registered. Placement then returns an error
  // instead of showing a window in an unknown place.
  PlacedApp no_facility;
  EXPECT_TRUE(app_lib::place_main_window(no_facility.app));
  EXPECT_FALSE(no_facility.app.main().visible);
}

TEST(WindowStateGuard, DeletesTheFileOnlyForAMaximizedOrFullscreenMain) {
  struct Case {
    const char* name;
    std::string file;
    bool deleted;
  };
  // The first row also has a normal aux entry: the whole file goes, not just the entry of main.
  // The unreadable row says maximized but has nine fields where the array form has ten, and a file
  // that cannot be read is kept.
  const std::vector<Case> cases = {
      {"maximized", R"({"main":[1,1,0,0,0,0,true,true,true,false],"aux":[1,1,0,0,0,0,false,true,true,false]})", true},
      {"fullscreen", R"({"main":[1,1,0,0,0,0,false,true,true,true]})", true},
      {"normal", kNormalMain, false},
      {"only another window maximized", R"({"aux":[1,1,0,0,0,0,true,true,true,false]})", false},
      {"unreadable", R"({"main":{"width":1,"height":1,"x":0,"y":0,"prev_x":0,"maximized":true,"visible":true,"decorated":true,"fullscreen":false}})", false},
      {"not json", "{\"main\":", false},
  };
  for (const auto& c : cases) {
    PlacedApp placed(c.file);
    auto guard = app_lib::window_state_guard_plugin();
    EXPECT_EQ(guard->name(), "window-state-guard");
    // Setup reports no error for any row, including the files that cannot be parsed.
    EXPECT_FALSE(guard->setup(placed.app, placed.app.context())) << c.name;
    EXPECT_EQ(!std::filesystem::exists(placed.file), c.deleted) << c.name;
    if (!c.deleted) {
      // Comparing the full text shows that a kept file was not rewritten either.
      EXPECT_EQ(placement_test::read_text(placed.file), c.file) << c.name;
    }
  }
  // No state file at all is the normal first start and must not count as an error.
  PlacedApp none;
  EXPECT_FALSE(app_lib::guard_window_state_file(none.app));
}

namespace {

// The running app as a second launch finds it: local-file and deep-link states registered, main
// window minimized, and log records collected. The log sink holds the address of this object, so
// it must stay where it was built.
struct SecondLaunchApp {
  ws::test::FakeApp app;
  // Shared with the app's registered states, so a test can read the current link directly.
  std::shared_ptr<ws::deep_link::DeepLinkState> deep_link =
      std::make_shared<ws::deep_link::DeepLinkState>(std::vector<std::string>{"chat.corvessa", "corvessachat"});
  std::vector<ws::log::Record> records;

  SecondLaunchApp() {
    app.states().manage(std::make_shared<app_lib::local_file::LocalFileState>());
    app.states().manage(deep_link);
    app.main().minimized = true;
    ws::log::set_sink([this](const ws::log::Record& r) { records.push_back(r); });
    // The level is low so that the tests expecting no records also notice debug messages.
    ws::log::set_max_level(ws::log::Level::Debug);
  }
  // Runs before the members are destroyed, so the sink cannot write into records once it is gone.
  ~SecondLaunchApp() { ws::log::set_off(); }

  std::vector<std::string> event_names() {
    std::vector<std::string> names;
    for (const auto& e : app.events_snapshot()) names.push_back(e.name);
    return names;
  }
};

// The full order of bringing the window forward. It contains no maximize, so the size the user had
// is kept.
const Ops kToFront = {"unminimize", "show", "set_focus"};

}  // namespace

TEST(SecondInstance, HandsArgumentsToDeepLinksAndLocalFilesThenBringsTheWindowForward) {
  // Serves as the working folder of the second launch. The documents named below are never created
  // in it, so the event does not depend on the file existing.
  TempDir tmp;
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> events;
  };
  // An empty event list means that neither handler took the arguments. A link followed by another
  // argument is refused, and so is a web address, even though it ends like a document.
  const std::vector<Case> cases = {
      {"no arguments", {"corvessa"}, {}},
      {"one deep link", {"corvessa", "chat.corvessa://open/x"}, {"deep-link://new-url"}},
      {"deep link and another argument", {"corvessa", "chat.corvessa://open/x", "--x"}, {}},
      {"url of another scheme", {"corvessa", "https://example.com/a.document"}, {}},
      {"relative document", {"corvessa", "rel/plan.document"}, {"desktop-local-file-opened"}},
      {"file url", {"corvessa", "file:///tmp/a.document"}, {"desktop-local-file-opened"}},
  };
  for (const auto& c : cases) {
    SecondLaunchApp s;
    app_lib::on_second_instance(s.app, c.argv, tmp.path().string());
    EXPECT_EQ(s.event_names(), c.events) << c.name;
    // The window comes forward for every row, including those whose arguments were ignored.
    EXPECT_EQ(s.app.main().ops, kToFront) << c.name;
    EXPECT_FALSE(s.app.main().minimized) << c.name;
    EXPECT_TRUE(s.records.empty()) << c.name;
  }
}

TEST(SecondInstance, PayloadsOfTheLinkAndTheFile) {
  SecondLaunchApp s;
  app_lib::on_second_instance(s.app, {"corvessa", "chat.corvessa://open/x"}, "/");
  app_lib::on_second_instance(s.app, {"corvessa", "rel/plan.document"}, "/work/other");
  app_lib::on_second_instance(s.app, {"corvessa", "rel/next.document"}, "/work/other");
  auto events = s.app.events_snapshot();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].payload, ws::Json::parse(R"(["chat.corvessa://open/x"])"));
  // The page gets an id and the bare file name, not the folder the file is in.
  EXPECT_EQ(events[1].payload, ws::Json::parse(R"({"id":1,"name":"plan.document"})"));
  // Ids go on counting across launches, so the second file gets 2.
  EXPECT_EQ(events[2].payload, ws::Json::parse(R"({"id":2,"name":"next.document"})"));
  // The two file launches came after the link and left it in place.
  EXPECT_EQ(s.deep_link->get_current(), std::optional<std::vector<std::string>>({"chat.corvessa://open/x"}));
}

TEST(SecondInstance, LinksWithEscapedBytesThatAreNotUtf8AreForwardedAsGiven) {
  // The escapes are plain ASCII text here: %00 is three characters, so it does not cut the string
  // short.
  for (const std::string link : {"corvessachat://auth/callback?state=%E9", "corvessachat://auth/callback?code=%00",
                                 "chat.corvessa://open/x#%FF"}) {
    SecondLaunchApp s;
    app_lib::on_second_instance(s.app, {"corvessa", link}, "/");
    auto events = s.app.events_snapshot();
    ASSERT_EQ(events.size(), 1u) << link;
    EXPECT_EQ(events[0].name, "deep-link://new-url");
    // Built from the same text as the input, so decoding or escaping the link again on the way
    // would fail the comparison.
    EXPECT_EQ(events[0].payload, ws::Json::array({link}));
    EXPECT_EQ(s.deep_link->get_current(), std::optional<std::vector<std::string>>({link}));
  }
}

TEST(RestoreMainWindow, EachFailureIsLoggedAndTheNextOperationStillRuns) {
  struct Case {
    std::vector<std::string> failing;
    std::vector<std::string> messages;
  };
  // Each operation fails alone first, then all three together, which shows that every failure gets
  // its own message and that they come in the order of the operations.
  const std::vector<Case> cases = {
      {{"unminimize"}, {"Could not restore the main window: E-unminimize"}},
      {{"show"}, {"Could not show the main window: E-show"}},
      {{"set_focus"}, {"Could not focus the main window: E-set_focus"}},
      {{"unminimize", "show", "set_focus"},
       {"Could not restore the main window: E-unminimize", "Could not show the main window: E-show",
        "Could not focus the main window: E-set_focus"}},
  };
  for (const auto& c : cases) {
    SecondLaunchApp s;
    for (const auto& op : c.failing) s.app.main().fail(op, "E-" + op);
    app_lib::restore_main_window(s.app);
    // The list is complete even when operations fail, so no error stops the ones after it.
    EXPECT_EQ(s.app.main().ops, kToFront);
    std::vector<std::string> messages;
    for (const auto& r : s.records) {
      // Such a failure is a warning under the app's own target: the launch is already handed over,
      // and the window is the one thing affected.
      EXPECT_EQ(r.level, ws::log::Level::Warn);
      EXPECT_EQ(r.target, "app_lib");
      EXPECT_NE(r.file.find("shell/src/lib"), std::string::npos) << r.file;
      messages.push_back(r.message);
    }
    EXPECT_EQ(messages, c.messages);
  }
  SecondLaunchApp gone;
  gone.app.remove_window("main");
  app_lib::restore_main_window(gone.app);
  // Without a main window there is nothing to restore, and that is not worth a warning.
  EXPECT_TRUE(gone.records.empty());
}

TEST(SetupApp, AFirstStartRecordsTheLaunchFilesAndShowsTheWindowMaximized) {
  PlacedApp placed;
  // PlacedApp does not register the local-file state, so it is added here before setup records the
  // launch files.
  placed.app.states().manage(std::make_shared<app_lib::local_file::LocalFileState>());
  placed.start_plugins();
  // The extension is in capitals to show that its case does not matter, and the flag must not
  // produce an event of its own.
  placement_test::g_launch_args = {"/usr/bin/corvessa", "/tmp/t/Plan.DOCUMENT", "--flag"};
  placement_test::g_launch_cwd = "/tmp";
  auto result = app_lib::setup_app(placed.app);
  // Put back before the first ASSERT, which could leave the test early and pass these arguments on
  // to later tests.
  placement_test::g_launch_args = {"corvessa"};
  ASSERT_FALSE(result) << *result;
  EXPECT_TRUE(placed.app.state<app_lib::upload_session::UploadSessionState>());
  auto events = placed.app.events_snapshot();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "desktop-local-file-opened");
  // The name keeps the case it was typed in, although the extension was matched regardless of
  // case.
  EXPECT_EQ(events[0].payload, ws::Json::parse(R"({"id":1,"name":"Plan.DOCUMENT"})"));
  // There is no state file, so the placement takes the maximized path of a first start.
  EXPECT_TRUE(placed.app.main().maximized && placed.app.main().visible && placed.app.main().focused);
}
