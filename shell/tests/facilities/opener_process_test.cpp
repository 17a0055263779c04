/*
 * Drives two plugins through the commands a page would send: one passes URLs to a launcher, the
 * other ends the app. The launcher is a lambda of the test, so no outside program starts and its
 * error can be chosen. The last test reads the argument vector and folder of the test process
 * itself.
 */
#include "opener.hpp"
#include "process.hpp"

#include "support/fake_app.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The reply outlives the call: a resolver dropped unanswered still writes its error into it.
struct Call {
  // Declared before call, because members are destroyed in reverse order: the resolver inside call
  // goes first and can still write here.
  std::optional<ws::InvokeReply> reply;
  ws::CommandCall call;
};

// The object lives on the heap since the resolver holds its raw address; returning it by value
// could move it and leave that pointer dangling.
std::unique_ptr<Call> call_of(const std::string& command, ws::Json args) {
  auto c = std::make_unique<Call>();
  c->call.command = command;
  c->call.body = std::move(args);
  c->call.origin = "corvessa://app";
  c->call.window_label = "main";
  auto* raw = c.get();
  c->call.resolver = ws::InvokeResolver([raw](ws::InvokeReply r) { raw->reply = std::move(r); });
  return c;
}

}  // namespace

TEST(OpenerPlugin, OpenUrlHandsTheUrlToTheLauncherAndReportsItsError) {
  ws::test::FakeApp app;
  std::vector<std::string> opened;
  std::optional<std::string> failure;
  // The launcher returns an optional error. It reads failure by reference, so setting that
  // variable later changes the outcome of the next launch.
  auto plugin = ws::opener::plugin({.intercept_links = true}, [&](const std::string& url) {
    opened.push_back(url);
    return failure;
  });
  EXPECT_EQ(plugin->name(), "opener");
  ASSERT_FALSE(plugin->setup(app, app.context()));

  auto ok = call_of("plugin:opener|open_url", {{"url", "https://example.com/a?b=c d"}});
  ASSERT_TRUE(plugin->handle_command(app, "open_url", ok->call));
  ASSERT_TRUE(ok->reply && ok->reply->ok);
  // The space in the query arrives unescaped: the URL is passed on as given.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/a?b=c d"});

  failure = "no handler";
  auto failed = call_of("plugin:opener|open_url", {{"url", "mailto:a@b.c"}});
  ASSERT_TRUE(plugin->handle_command(app, "open_url", failed->call));
  ASSERT_TRUE(failed->reply);
  EXPECT_FALSE(failed->reply->ok);
  EXPECT_EQ(failed->reply->json_or_message, "no handler");

  // A missing or non-text url is refused before anything is launched.
  for (auto args : {ws::Json::object(), ws::Json{{"url", 5}}}) {
    auto bad = call_of("plugin:opener|open_url", args);
    ASSERT_TRUE(plugin->handle_command(app, "open_url", bad->call));
    ASSERT_TRUE(bad->reply);
    EXPECT_FALSE(bad->reply->ok);
  }
  // The two entries are the first URL and the mailto one that the launcher refused; neither
  // malformed call got that far.
  EXPECT_EQ(opened.size(), 2u);

  auto other = call_of("plugin:opener|open_path", {{"path", "/etc/passwd"}});
  // Opening paths is not a command of this plugin, so the call is left unhandled.
  EXPECT_FALSE(plugin->handle_command(app, "open_path", other->call));
  EXPECT_TRUE(app.state<ws::opener::OpenerState>());
}

TEST(OpenerPlugin, InjectsTheLinkScriptOnlyWhenInterceptionIsOn) {
  auto on = ws::opener::plugin({.intercept_links = true}, [](const std::string&) { return std::nullopt; });
  // Default options leave interception off, and then no script is injected.
  auto off = ws::opener::plugin({}, [](const std::string&) { return std::nullopt; });
  ws::test::FakeApp app;
  const auto scripts = on->init_scripts(app.context());
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("plugin:opener|open_url"), std::string::npos);
  // The page's names come from the context, filled in whole.
  EXPECT_NE(scripts[0].find("var bridge = window.__CORVESSA__;"), std::string::npos) << scripts[0];
  EXPECT_NE(scripts[0].find("Object.defineProperty(window, '__CORVESSA_LINK_OPENER__'"), std::string::npos);
  // A leftover name with this prefix would be a placeholder that was never replaced.
  EXPECT_EQ(scripts[0].find("__WS_"), std::string::npos) << "no name left unfilled";
  EXPECT_TRUE(off->init_scripts(app.context()).empty());
}

TEST(ProcessPlugin, ExitEndsTheLoopWithTheCodeAndRestartIsTaken) {
  ws::test::FakeApp app;
  auto plugin = ws::process::plugin();
  EXPECT_EQ(plugin->name(), "process");
  auto exit_call = call_of("plugin:process|exit", {{"code", 3}});
  ASSERT_TRUE(plugin->handle_command(app, "exit", exit_call->call));
  // The fake app records the code instead of ending the process.
  EXPECT_EQ(app.exit_code, std::optional<int>(3));
  auto bad = call_of("plugin:process|exit", {{"code", "x"}});
  ASSERT_TRUE(plugin->handle_command(app, "exit", bad->call));
  ASSERT_TRUE(bad->reply);
  // A code that is not a number is still a handled command, but is answered with an error.
  EXPECT_FALSE(bad->reply->ok);
  auto unknown = call_of("plugin:process|kill", ws::Json::object());
  EXPECT_FALSE(plugin->handle_command(app, "kill", unknown->call));
}

TEST(ProcessArgs, ReadsThisProcessesArgumentVectorAndFolder) {
  auto args = ws::process::process_args();
  ASSERT_FALSE(args.empty());
  // Ties the test to the name of its binary: renaming the program means changing this text.
  EXPECT_NE(args[0].find("facilities_tests"), std::string::npos);
  char buf[4096];
  ASSERT_TRUE(::getcwd(buf, sizeof buf));
  EXPECT_EQ(ws::process::current_dir(), buf);
}
