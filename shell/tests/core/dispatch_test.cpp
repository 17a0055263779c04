/*
 * Follows a command through AppCore::dispatch to its single answer. App commands go to the invoke
 * handler; names of the form "plugin:name|command" must be granted by a capability for the calling
 * window and then go to built-in code or to a plugin. The fixture builds a core with a small set
 * of grants and a recording opener, and its call() helper returns what the resolver received.
 * Refusals are checked for side effects as well as for the error, using the lists of handled
 * commands, opened URLs and window operations.
 */
#include "support/fake_app.hpp"
#include "window_shell/core.hpp"
#include "window_shell/resources.hpp"

#include <gtest/gtest.h>

namespace {

struct Answer {
  bool done = false;
  ws::InvokeReply reply;
};

// The handled and opened lists belong to the fixture, and the handler and the plugin write into
// them through pointers. Some tests replace core with one built differently; such a core has
// neither the opener nor the handler set up here.
struct Dispatch : ::testing::Test {
  ws::test::FakeApp app;
  std::vector<std::string> handled;
  std::shared_ptr<ws::AppCore> core;

  struct Opener : ws::Plugin {
    std::vector<std::string>* opened;
    std::string name() const override { return "opener"; }
    // Gets the bare command: "plugin:opener|open_url" arrives as "open_url". Returning false means
    // the command is not this plugin's.
    bool handle_command(ws::AppHandle&, const std::string& cmd, ws::CommandCall& call) override {
      if (cmd != "open_url") return false;
      opened->push_back(std::get<ws::Json>(call.body)["url"].get<std::string>());
      call.resolver.resolve_value(ws::Json());
      return true;
    }
  };
  std::vector<std::string> opened;

  void SetUp() override {
    auto& ctx = app.mutable_context();
    ctx.product_name = "Corvessa";
    ctx.version = "1.243.1";
    ctx.identifier = "chat.corvessa";
    for (auto id : {"plugin:app|version", "plugin:window|show", "plugin:window|is_maximized", "plugin:event|listen",
                    "plugin:event|emit", "plugin:opener|open_url", "plugin:window|set_title", "plugin:resources|close"})
      ctx.capabilities.push_back({{"command", id}, {"windows", {"main"}}, {"local", true}});
    // A grant alone does not let a URL through: it must also match one of these patterns, here
    // https or mailto.
    ctx.scopes["opener"]["allow"] = ws::Json::array({{{"url", "https://*"}}, {{"url", "mailto:*"}}});
    ws::Builder b;
    auto opener = std::make_shared<Opener>();
    opener->opened = &opened;
    b.plugin(opener);
    b.invoke_handler([this](ws::AppHandle&, ws::CommandCall& call) {
      // Returning false without answering leaves the call to the core, which then replies that the
      // command was not found.
      if (call.command != "pending_local_file") return false;
      handled.push_back(call.command);
      call.resolver.resolve_value(ws::Json());
      return true;
    });
    core = std::make_shared<ws::AppCore>(b.take(), ctx);
  }

  Answer call(std::string command, ws::Json args = ws::Json::object(), std::string origin = "corvessa://app",
              std::string label = "main") {
    // Shared with the resolver's callback, so the callback stays valid even if something keeps the
    // resolver after this function returns. The caller gets a copy, in which done tells whether an
    // answer came by then.
    auto answer = std::make_shared<Answer>();
    ws::CommandCall c;
    c.command = std::move(command);
    c.body = std::move(args);
    c.origin = std::move(origin);
    c.window_label = std::move(label);
    c.resolver = ws::InvokeResolver([answer](ws::InvokeReply r) {
      answer->done = true;
      answer->reply = std::move(r);
    });
    core->dispatch(app, c);
    c.resolver = {};
    return *answer;
  }
};

TEST_F(Dispatch, AppCommandsGoToTheInvokeHandler) {
  auto a = call("pending_local_file");
  EXPECT_TRUE(a.done);
  EXPECT_TRUE(a.reply.ok);
  EXPECT_EQ(handled.size(), 1u);
}

TEST_F(Dispatch, AThrowingCommandFailsItsCallOnly) {
  ws::Builder b;
  b.invoke_handler([](ws::AppHandle&, ws::CommandCall&) -> bool { throw std::runtime_error("type must be string"); });
  // Replaces the fixture's core, so the throwing handler is the one that runs. The exception must
  // end as a failed reply that carries its text, not leave dispatch.
  core = std::make_shared<ws::AppCore>(b.take(), app.context());
  auto a = call("current_local_file");
  ASSERT_TRUE(a.done);
  EXPECT_FALSE(a.reply.ok);
  EXPECT_NE(a.reply.json_or_message.find("type must be string"), std::string::npos);
}

TEST_F(Dispatch, UnknownCommandIsNotFoundNamingIt) {
  auto a = call("Pending_local_file");
  ASSERT_TRUE(a.done);
  EXPECT_FALSE(a.reply.ok);
  EXPECT_NE(a.reply.json_or_message.find("Pending_local_file"), std::string::npos);
  EXPECT_NE(a.reply.json_or_message.find("not found"), std::string::npos);
  EXPECT_TRUE(handled.empty());
}

TEST_F(Dispatch, RemoteOriginIsRefusedBeforeAnySideEffect) {
  for (auto origin : {"http://127.0.0.1:8000", "null", "", "corvessa://ipc", "https://app"}) {
    for (auto cmd : {"pending_local_file", "plugin:window|show", "plugin:opener|open_url"}) {
      // The URL is within the opener's scope and the commands are otherwise accepted, so the
      // origin is the only reason left to refuse.
      auto a = call(cmd, {{"url", "https://x.test/"}}, origin);
      ASSERT_TRUE(a.done) << origin << cmd;
      EXPECT_FALSE(a.reply.ok) << origin << cmd;
    }
  }
  EXPECT_TRUE(handled.empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(app.main().ops.empty());
}

TEST_F(Dispatch, DevelopmentServerCountsAsTheAppOnlyInDevelopmentBuilds) {
  EXPECT_FALSE(call("plugin:app|version", {}, "http://localhost:8081").reply.ok);
  EXPECT_FALSE(call("pending_local_file", {}, "http://localhost:8081").reply.ok);
  // Written with a trailing slash, while the origin passed below has none: the URL is reduced to
  // its origin before the two are compared.
  app.mutable_context().dev_url = "http://localhost:8081/";
  core = std::make_shared<ws::AppCore>(ws::Builder().take(), app.context());
  EXPECT_TRUE(call("plugin:app|version", {}, "http://localhost:8081").reply.ok);
  EXPECT_FALSE(call("plugin:app|version", {}, "http://localhost:8082").reply.ok);
  EXPECT_FALSE(call("plugin:app|version", {}, "http://127.0.0.1:8081").reply.ok);
}

TEST_F(Dispatch, GrantedPluginCommandsRun) {
  auto v = call("plugin:app|version");
  EXPECT_TRUE(v.reply.ok);
  EXPECT_EQ(v.reply.json_or_message, "\"1.243.1\"");
  EXPECT_TRUE(call("plugin:window|show").reply.ok);
  EXPECT_TRUE(app.main().visible);
  app.main().maximized = true;
  EXPECT_EQ(call("plugin:window|is_maximized").reply.json_or_message, "true");
  // The reply to listen is the handler id that was passed in.
  EXPECT_EQ(call("plugin:event|listen", {{"event", "paste-plain"}, {"handler", 3}}).reply.json_or_message, "3");
  EXPECT_TRUE(call("plugin:event|emit", {{"event", "x-y"}, {"payload", {{"a", 1}}}}).reply.ok);
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].name, "x-y");
  EXPECT_EQ(app.events[0].payload, (ws::Json{{"a", 1}}));
}

TEST_F(Dispatch, RefusedPluginCommandsStayRefused) {
  // The open_url rows are granted to main, so it is the scope that refuses them: a file URL, a
  // scheme outside the patterns, and no URL at all. The exit command was never granted. Each
  // refusal must say "not allowed", which sets it apart from "not found" and "not supported".
  struct Case {
    const char* cmd;
    ws::Json args;
    const char* label;
  } cases[] = {
      {"plugin:app|name", ws::Json::object(), "main"},         // not granted here
      {"plugin:window|show", ws::Json::object(), "other"},     // window pattern
      {"plugin:opener|open_url", {{"url", "file:///etc/passwd"}}, "main"},
      {"plugin:opener|open_url", {{"url", "chat.corvessa://x"}}, "main"},
      {"plugin:opener|open_url", ws::Json::object(), "main"},
      {"plugin:process|exit", ws::Json::object(), "main"},
  };
  for (auto& c : cases) {
    auto a = call(c.cmd, c.args, "corvessa://app", c.label);
    ASSERT_TRUE(a.done) << c.cmd;
    EXPECT_FALSE(a.reply.ok) << c.cmd;
    EXPECT_NE(a.reply.json_or_message.find("not allowed"), std::string::npos) << a.reply.json_or_message;
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(app.main().visible);
}

TEST_F(Dispatch, OpenerRunsWithinItsScope) {
  EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "https://corvessa.test/x"}}).reply.ok);
  EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "HTTPS://corvessa.test/y"}}).reply.ok);
  EXPECT_TRUE(call("plugin:opener|open_url", {{"url", "mailto:a@b.c"}}).reply.ok);
  // The scheme matches the scope pattern whatever its case, but the plugin gets the URL exactly as
  // the page wrote it.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://corvessa.test/x", "HTTPS://corvessa.test/y", "mailto:a@b.c"}));
}

TEST_F(Dispatch, GrantedButUnimplementedIsNotSupported) {
  // SetUp grants this command but nothing implements it, so it passes the permission check and
  // fails one step later with a different message.
  auto a = call("plugin:window|set_title", {{"title", "x"}});
  ASSERT_TRUE(a.done);
  EXPECT_FALSE(a.reply.ok);
  EXPECT_NE(a.reply.json_or_message.find("not supported"), std::string::npos);
}

TEST_F(Dispatch, ResourcesCloseReleasesAResourceOnce) {
  // The core registers the table in its own states; the fake app is handed the same one.
  auto table = core->states().get<ws::ResourceTable>();
  ASSERT_TRUE(table);
  app.states().manage(table);
  const auto rid = table->add(std::make_shared<ws::Resource>());
  const auto other = table->add(std::make_shared<ws::Resource>());
  EXPECT_EQ(other, rid + 1);
  // Refused for its origin, and the next call for its window label. The id is valid in both, so a
  // check made too late would shrink the table.
  EXPECT_FALSE(call("plugin:resources|close", {{"rid", rid}}, "http://127.0.0.1:3000").reply.ok);
  EXPECT_FALSE(call("plugin:resources|close", {{"rid", rid}}, "corvessa://app", "other").reply.ok);
  EXPECT_EQ(table->size(), 2u) << "a refused call releases nothing";
  auto closed = call("plugin:resources|close", {{"rid", rid}});
  EXPECT_TRUE(closed.reply.ok) << closed.reply.json_or_message;
  EXPECT_EQ(table->size(), 1u);
  // In turn: an id already closed, one never handed out, a string in place of a number, and no id
  // at all.
  for (auto args : {ws::Json{{"rid", rid}}, ws::Json{{"rid", 99}}, ws::Json{{"rid", "1"}}, ws::Json::object()})
    EXPECT_FALSE(call("plugin:resources|close", args).reply.ok) << args;
  EXPECT_EQ(call("plugin:resources|close", {{"rid", rid}}).reply.json_or_message,
            "resource id " + std::to_string(rid) + " is invalid");
  // Closing one resource leaves its neighbour in the table.
  EXPECT_TRUE(table->get<ws::Resource>(other));
}

TEST_F(Dispatch, BadEventNamesAreRejected) {
  // The name contains a quote, brackets and a semicolon. It is refused before any event is
  // recorded.
  auto a = call("plugin:event|emit", {{"event", "x\");alert(1);//"}, {"payload", 1}});
  EXPECT_FALSE(a.reply.ok);
  EXPECT_TRUE(app.events.empty());
  EXPECT_FALSE(call("plugin:event|listen", {{"event", "ok"}}).reply.ok);  // no handler id
}

TEST(Glob, Table) {
  // A pattern must cover the whole text, so "main" does not match "mainx". A star also matches
  // nothing, as in "mailto:*" with "mailto:", while a question mark needs exactly one character.
  // "*x*y" fails on "axbx" because no y follows.
  struct Case {
    const char* p;
    const char* t;
    bool m;
  } cases[] = {{"main", "main", true},         {"main", "mainx", false},     {"m*", "main", true},
               {"*", "", true},                {"https://*", "https://a", true}, {"https://*", "http://a", false},
               {"mailto:*", "mailto:", true},  {"a?c", "abc", true},         {"a?c", "ac", false},
               {"*x*y", "axbxy", true},        {"*x*y", "axbx", false}};
  for (auto& c : cases) EXPECT_EQ(ws::glob_match(c.p, c.t), c.m) << c.p << " " << c.t;
}

}  // namespace
