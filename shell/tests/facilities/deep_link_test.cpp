/*
 * Follows an argument vector on its way to becoming a deep link, through three layers: the rule
 * that accepts or refuses the argument, the state that keeps and emits an accepted link, and the
 * plugin that fills that state at setup and answers commands from the page. The fake app records
 * emitted events, so the tests can compare what was announced with what the state holds. Setup and
 * a forwarded launch differ on purpose here: both store the link, but just the forwarded one
 * emits.
 */
#include "deep_link.hpp"

#include "support/fake_app.hpp"

#include <gtest/gtest.h>

namespace dl = ws::deep_link;

namespace {

// The unrelated opener key makes schemes_from_config pick its own section out of the whole plugins
// object.
const ws::Json kPlugins = ws::Json::parse(
    R"({"deep-link":{"desktop":{"schemes":["chat.corvessa","corvessa-preview","corvessachat"]}},"opener":{}})");

struct RuleCase {
  const char* name;
  std::vector<std::string> argv;
  // Compared as exact text, so any rewriting of the link shows up; nullopt means the arguments
  // hold no link.
  std::optional<std::string> link;
};

}  // namespace

TEST(DeepLinkRule, OneArgumentOfAConfiguredSchemeOnly) {
  // One state serves all the rows, so link_from_args must answer from argv and the schemes alone,
  // not from an earlier row.
  dl::DeepLinkState state(dl::schemes_from_config(kPlugins));
  const std::vector<RuleCase> cases = {
      {"configured scheme", {"/usr/bin/corvessa", "chat.corvessa://open/x"}, "chat.corvessa://open/x"},
      {"second scheme", {"corvessa", "corvessa-preview://h/room?x=1"}, "corvessa-preview://h/room?x=1"},
      {"third scheme", {"corvessa", "corvessachat://auth/callback"}, "corvessachat://auth/callback"},
      {"unescaped space from another program", {"corvessa", "chat.corvessa://open/a b"}, "chat.corvessa://open/a b"},
      {"surrounding spaces and a line break", {"corvessa", " chat.corvessa://open/x\n"}, "chat.corvessa://open/x"},
      {"scheme case differs", {"corvessa", "CHAT.Corvessa://open/x"}, "chat.corvessa://open/x"},
      // Escapes are the page's to read: bytes that are not UTF-8, or NUL, travel as the escapes they came as.
      {"escaped byte that is not UTF-8 in the query", {"corvessa", "corvessachat://auth/callback?state=%E9"},
       "corvessachat://auth/callback?state=%E9"},
      {"escaped NUL in the query", {"corvessa", "corvessachat://auth/callback?code=%00"},
       "corvessachat://auth/callback?code=%00"},
      {"escaped byte in the fragment", {"corvessa", "chat.corvessa://open/x#%FF"}, "chat.corvessa://open/x#%FF"},
      {"escaped bytes in the path and host", {"corvessa", "chat.corvessa://%FF/a%C3%28"}, "chat.corvessa://%FF/a%C3%28"},
      {"escaped bytes without slashes", {"corvessa", "chat.corvessa:x%E9"}, "chat.corvessa:x%E9"},
      {"port out of range", {"corvessa", "chat.corvessa://h:99999/x"}, std::nullopt},
      {"raw UTF-8", {"corvessa", "chat.corvessa://open/caf\xc3\xa9"}, "chat.corvessa://open/caf\xc3\xa9"},
      {"raw byte that is not UTF-8", {"corvessa", "chat.corvessa://open/x?s=\xe9"}, std::nullopt},
      {"two arguments", {"corvessa", "chat.corvessa://open/x", "--flag"}, std::nullopt},
      {"link second", {"corvessa", "a.document", "chat.corvessa://open/x"}, std::nullopt},
      {"no argument", {"corvessa"}, std::nullopt},
      {"empty argv", {}, std::nullopt},
      {"another scheme", {"corvessa", "https://example.com/"}, std::nullopt},
      {"file url", {"corvessa", "file:///tmp/a.document"}, std::nullopt},
      {"scheme as prefix only", {"corvessa", "chat.corvessax://open"}, std::nullopt},
      {"plain path", {"corvessa", "chat.corvessa"}, std::nullopt},
      {"not a url", {"corvessa", "://nothing"}, std::nullopt},
  };
  // The row name is printed because a failure in any row reports this same source position.
  for (const auto& c : cases) EXPECT_EQ(state.link_from_args(c.argv), c.link) << c.name;
}

TEST(DeepLinkForward, ALinkReplacesTheCurrentListAndIsEmitted) {
  ws::test::FakeApp app;
  dl::DeepLinkState state(dl::schemes_from_config(kPlugins));
  // Before the first link there is no list at all, which is different from an empty list.
  EXPECT_FALSE(state.get_current());

  EXPECT_TRUE(state.forward_cli_arguments(&app, {"corvessa", "chat.corvessa://open/x"}));
  EXPECT_TRUE(state.forward_cli_arguments(&app, {"corvessa", "chat.corvessa://open/y"}));
  // The second link replaces the first: the list is [y], not [x, y].
  EXPECT_EQ(state.get_current(), std::optional<std::vector<std::string>>({"chat.corvessa://open/y"}));

  // Nothing happens for anything else, and the current link stays.
  EXPECT_FALSE(state.forward_cli_arguments(&app, {"corvessa", "chat.corvessa://open/z", "two"}));
  EXPECT_FALSE(state.forward_cli_arguments(&app, {"corvessa", "https://example.com/"}));
  EXPECT_EQ(state.get_current(), std::optional<std::vector<std::string>>({"chat.corvessa://open/y"}));

  // Taken after the two refused calls as well, so a count of two also proves that those emitted
  // nothing.
  auto events = app.events_snapshot();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "deep-link://new-url");
  // The payload is an array even for a single link, the same shape that get_current returns.
  EXPECT_EQ(events[0].payload, ws::Json::parse(R"(["chat.corvessa://open/x"])"));
  EXPECT_EQ(events[1].payload, ws::Json::parse(R"(["chat.corvessa://open/y"])"));
}

TEST(DeepLinkForward, AFailedEmitStillKeepsTheLink) {
  ws::test::FakeApp app;
  // Makes the fake app's emit fail. The call below still returns true, because the result says
  // that the arguments were a link, not that the event went out.
  app.emit_ok = false;
  dl::DeepLinkState state({"chat.corvessa"});
  EXPECT_TRUE(state.forward_cli_arguments(&app, {"corvessa", "chat.corvessa://a"}));
  EXPECT_EQ(state.get_current(), std::optional<std::vector<std::string>>({"chat.corvessa://a"}));
}

TEST(DeepLinkConfig, MissingOrMalformedConfigurationGivesNoSchemes) {
  // Three ways to have no schemes: no deep-link section, a desktop value that is text instead of
  // an object, and a section without desktop. Each gives an empty list rather than an exception.
  EXPECT_TRUE(dl::schemes_from_config(ws::Json::object()).empty());
  EXPECT_TRUE(dl::schemes_from_config(ws::Json::parse(R"({"deep-link":{"desktop":"x"}})")).empty());
  EXPECT_TRUE(dl::schemes_from_config(ws::Json::parse(R"({"deep-link":{"mobile":[]}})")).empty());
  // The well-formed configuration guards against a parser that passes the checks above by
  // returning nothing for any input.
  EXPECT_EQ(dl::schemes_from_config(kPlugins).size(), 3u);
}

namespace {

// Builds a command as the main window's page would send it. The resolver keeps a reference to
// reply, so the caller must declare reply before the call and keep it alive for as long as the
// call exists.
ws::CommandCall call_of(const std::string& command, std::optional<ws::InvokeReply>& reply) {
  ws::CommandCall call;
  call.command = command;
  call.body = ws::Json::object();
  call.origin = "corvessa://app";
  call.window_label = "main";
  call.resolver = ws::InvokeResolver([&reply](ws::InvokeReply r) { reply = std::move(r); });
  return call;
}

}  // namespace

TEST(DeepLinkPlugin, AStartByLinkIsTheCurrentLinkWithoutAnEvent) {
  ws::test::FakeApp app;
  // Has to be in place before setup, which takes its schemes from the app context.
  app.mutable_context().plugins = kPlugins;
  auto plugin = dl::plugin([] { return std::vector<std::string>{"corvessa", "corvessachat://open/start"}; });
  EXPECT_EQ(plugin->name(), "deep-link");
  // Setup returns an optional error, so false here means success.
  ASSERT_FALSE(plugin->setup(app, app.context()));
  // The link of the first start is stored silently; the page learns of it by asking with
  // get_current.
  EXPECT_TRUE(app.events_snapshot().empty());

  std::optional<ws::InvokeReply> reply;
  auto call = call_of("plugin:deep-link|get_current", reply);
  ASSERT_TRUE(plugin->handle_command(app, "get_current", call));
  ASSERT_TRUE(reply && reply->ok);
  EXPECT_EQ(ws::Json::parse(reply->json_or_message), ws::Json::parse(R"(["corvessachat://open/start"])"));

  std::optional<ws::InvokeReply> unknown_reply;
  auto unknown = call_of("plugin:deep-link|register", unknown_reply);
  // False means the plugin does not know the command, as opposed to handling it and answering with
  // an error.
  EXPECT_FALSE(plugin->handle_command(app, "register", unknown));
}

TEST(DeepLinkPlugin, WithoutALinkGetCurrentAnswersNull) {
  ws::test::FakeApp app;
  app.mutable_context().plugins = kPlugins;
  auto plugin = dl::plugin([] { return std::vector<std::string>{"corvessa", "a.document"}; });
  ASSERT_FALSE(plugin->setup(app, app.context()));
  std::optional<ws::InvokeReply> reply;
  auto call = call_of("plugin:deep-link|get_current", reply);
  // The command name comes with its full prefix here and bare in the test above; the plugin has to
  // accept both forms.
  ASSERT_TRUE(plugin->handle_command(app, "plugin:deep-link|get_current", call));
  ASSERT_TRUE(reply && reply->ok);
  // Having no link is a successful reply holding JSON null, not an error and not an empty array.
  EXPECT_EQ(reply->json_or_message, "null");
}
