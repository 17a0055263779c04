/*
 * Checks how an application is put together and started. A Builder gathers plugins, shared state,
 * menu listeners and a setup hook; take() hands them to an AppCore, whose build() starts the
 * plugins in order and whose run_setup() runs the hook afterwards. Both return an empty optional
 * on success and an error text on failure. Most plugins here are recorders that write to a log
 * owned by the test, so order and early stops can be read from it. A separate table covers
 * deriving an origin from a URL and telling whether it is the app's own.
 */
#include "support/fake_app.hpp"
#include "window_shell/core.hpp"

#include <gtest/gtest.h>

namespace {

// Logs its name before returning fail_, so a plugin that fails still appears in the log. It holds
// the log by reference, which is why the tests declare the log before the builder and the core.
struct Recorder : ws::Plugin {
  Recorder(std::string n, std::vector<std::string>& log, std::optional<std::string> fail = std::nullopt)
      : n_(std::move(n)), log_(log), fail_(std::move(fail)) {}
  std::string name() const override { return n_; }
  std::optional<std::string> setup(ws::AppHandle&, const ws::AppContext&) override {
    log_.push_back(n_);
    return fail_;
  }
  std::string n_;
  std::vector<std::string>& log_;
  std::optional<std::string> fail_;
};

// The value tells two registrations of this same type apart.
struct StateA {
  int v = 0;
};
struct StateB {};

TEST(Builder, PluginsInitialiseInRegistrationOrder) {
  std::vector<std::string> log;
  ws::Builder b;
  for (auto n : {"single-instance", "window-state-guard", "window-state", "updater", "process", "opener",
                 "deep-link", "clipboard-manager"})
    b.plugin(std::make_shared<Recorder>(n, log));
  b.setup([&](ws::AppHandle&) {
    log.push_back("setup");
    return std::optional<std::string>();
  });
  ws::AppCore core(b.take(), {});
  ws::test::FakeApp app;
  EXPECT_FALSE(core.build(app));
  EXPECT_EQ(log, (std::vector<std::string>{"single-instance", "window-state-guard", "window-state", "updater",
                                           "process", "opener", "deep-link", "clipboard-manager"}));
  EXPECT_FALSE(core.run_setup(app));  // the setup hook runs later, never during the build
  EXPECT_EQ(log.back(), "setup");
}

// A bare function wrapped as a plugin takes its turn among the others, so the guard runs after
// "first" and before "window-state".
TEST(Builder, HookPluginRunsItsHookAtBuild) {
  std::vector<std::string> log;
  ws::Builder b;
  b.plugin(std::make_shared<Recorder>("first", log));
  b.plugin(ws::hook_plugin("window-state-guard", [&](ws::AppHandle&) {
    log.push_back("guard");
    return std::optional<std::string>();
  }));
  b.plugin(std::make_shared<Recorder>("window-state", log));
  ws::AppCore core(b.take(), {});
  ws::test::FakeApp app;
  EXPECT_FALSE(core.build(app));
  EXPECT_EQ(log, (std::vector<std::string>{"first", "guard", "window-state"}));
}

TEST(Builder, PluginErrorStopsTheBuildAndLaterPluginsDoNotStart) {
  std::vector<std::string> log;
  ws::Builder b;
  b.plugin(std::make_shared<Recorder>("one", log));
  b.plugin(std::make_shared<Recorder>("two", log, "no socket"));
  b.plugin(std::make_shared<Recorder>("three", log));
  ws::AppCore core(b.take(), {});
  ws::test::FakeApp app;
  auto err = core.build(app);
  ASSERT_TRUE(err);
  // The error carries both the plugin's name and the plugin's own text.
  EXPECT_NE(err->find("two"), std::string::npos);
  EXPECT_NE(err->find("no socket"), std::string::npos);
  EXPECT_EQ(log, (std::vector<std::string>{"one", "two"}));
}

TEST(Builder, DuplicateStateRegistrationFailsStartUpBeforeAnyPlugin) {
  std::vector<std::string> log;
  ws::Builder b;
  b.manage(std::make_shared<StateA>(StateA{1}));
  b.manage(std::make_shared<StateB>());
  b.plugin(std::make_shared<Recorder>("one", log));
  b.manage(std::make_shared<StateA>(StateA{2}));
  // take() itself does not report the clash; it surfaces as an error from build(). State is keyed
  // by type, so StateB is no duplicate, while the second StateA is, and its value 2 is discarded.
  auto spec = b.take();
  ASSERT_EQ(spec.states->get<StateA>()->v, 1);  // the first registration is kept
  ws::AppCore core(std::move(spec), {});
  ws::test::FakeApp app;
  auto err = core.build(app);
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("already managed"), std::string::npos);
  // Plugin "one" was registered before the duplicate and still does not start.
  EXPECT_TRUE(log.empty());
}

TEST(Builder, MenuListenersAllRunInOrder) {
  std::vector<std::string> log;
  ws::Builder b;
  b.on_menu_event([&](ws::AppHandle&, const std::string& id) { log.push_back("a:" + id); });
  b.on_menu_event([&](ws::AppHandle&, const std::string& id) { log.push_back("b:" + id); });
  ws::AppCore core(b.take(), {});
  ws::test::FakeApp app;
  core.menu_event(app, "zoom_in");
  EXPECT_EQ(log, (std::vector<std::string>{"a:zoom_in", "b:zoom_in"}));
}

TEST(Builder, SetupErrorIsReturned) {
  ws::Builder b;
  b.setup([](ws::AppHandle&) { return std::optional<std::string>("no notifications"); });
  ws::AppCore core(b.take(), {});
  ws::test::FakeApp app;
  EXPECT_EQ(core.run_setup(app), "no notifications");
}

TEST(Origin, OfUrl) {
  // Path, query and fragment are dropped, as is the user part; scheme and host become lower case
  // and a port is kept. A URL without an authority, such as about:blank, has an empty origin.
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"corvessa://app/index.html", "corvessa://app"},
      {"CORVESSA://APP/x?y#z", "corvessa://app"},
      {"corvessa://app", "corvessa://app"},
      {"http://127.0.0.1:8123/page", "http://127.0.0.1:8123"},
      {"corvessa://app.evil/index.html", "corvessa://app.evil"},
      {"corvessa://user@app/", "corvessa://app"},
      {"about:blank", ""},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(ws::origin_of(c.url), c.origin) << c.url;
  ws::AppContext ctx;
  ctx.names = ws::test::product_names();
  EXPECT_TRUE(ws::is_local_origin(ctx, "corvessa://app"));
  // An origin must match as a whole: an added port or another host under the same scheme is not
  // the app.
  EXPECT_FALSE(ws::is_local_origin(ctx, "corvessa://app:1"));
  EXPECT_FALSE(ws::is_local_origin(ctx, "corvessa://ipc"));
  EXPECT_FALSE(ws::is_local_origin(ctx, "null"));
  // The origin is the context's: another scheme makes another origin, and a context without names has none.
  ctx.names.scheme = "other";
  EXPECT_TRUE(ws::is_local_origin(ctx, "other://app"));
  EXPECT_FALSE(ws::is_local_origin(ctx, "corvessa://app"));
  EXPECT_FALSE(ws::is_local_origin(ws::AppContext{}, "://"));
}

}  // namespace
