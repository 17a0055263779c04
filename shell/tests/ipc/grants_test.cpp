// The capability grants generated from shell/config, checked through the dispatcher's own check.
#include "context/context.hpp"
#include "window_shell/core.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

// Built on first use and shared by all tests here, so they must treat it as read-only; the const
// reference enforces that.
const ws::AppContext& ctx() {
  static const ws::AppContext c = app_lib::context::build_app_context(nullptr);
  return c;
}

// The defaults describe the ordinary caller, the main window on the app's own origin, so a case
// only has to name what differs.
bool allowed(const std::string& command, ws::Json args = ws::Json::object(), std::string label = "main",
             std::string origin = "corvessa://app") {
  // The request holds a pointer to args, which is this function's own copy and lives until the
  // check has returned.
  ws::GrantRequest r{command, std::move(label), std::move(origin), &args};
  return ws::grant_allows(ctx(), r);
}

TEST(Grants, ResolvedSetHasItsShape) {
  std::set<std::string> ids;
  std::map<std::string, int> entries;
  for (const auto& g : ctx().capabilities) {
    // The set counts each command once and the map counts every entry, so the two together show
    // which commands were granted more than once.
    ids.insert(g["command"].get<std::string>());
    ++entries[g["command"].get<std::string>()];
    EXPECT_EQ(g["windows"], ws::Json::array({"main"}));
    EXPECT_EQ(g["local"], true);
    EXPECT_TRUE(g["webviews"].empty());
  }
  // 106 entries for 104 commands: is_fullscreen and is_maximized each appear twice, which accounts
  // for the two extra. A newly granted command changes both numbers and its owner's count below.
  EXPECT_EQ(ids.size(), 104u);
  EXPECT_EQ(ctx().capabilities.size(), 106u);
  EXPECT_EQ(entries["plugin:window|is_fullscreen"], 2);
  EXPECT_EQ(entries["plugin:window|is_maximized"], 2);
  EXPECT_EQ(entries["plugin:window|close"], 1);
  // Sorted by id.
  std::string prev;
  for (const auto& g : ctx().capabilities) {
    // Equal neighbours are allowed because of the commands that appear twice.
    EXPECT_LE(prev, g["command"].get<std::string>());
    prev = g["command"].get<std::string>();
  }
  std::map<std::string, int> per_owner;
  // Skips the seven characters of "plugin:" and stops at the bar: in "plugin:window|close" the bar
  // is at 13, so 13 - 7 = 6 characters give "window". Counting from the set keeps repeated entries
  // out, so the owners add up to 104.
  for (const auto& id : ids) per_owner[id.substr(7, id.find('|') - 7)]++;
  EXPECT_EQ(per_owner, (std::map<std::string, int>{{"app", 7}, {"event", 4}, {"image", 5}, {"menu", 22}, {"path", 8},
                                                   {"resources", 1}, {"tray", 11}, {"webview", 4}, {"window", 34},
                                                   {"deep-link", 1}, {"opener", 2}, {"process", 1},
                                                   {"updater", 4}}));
  EXPECT_EQ(ctx().permission_catalogs.size(), 17u);
  // Only the opener has a scope, and it lists addresses by their beginning. The open_url cases in
  // the next test follow from these four patterns.
  EXPECT_EQ(ctx().scopes, ws::Json::parse(R"({"opener":{"allow":[{"url":"mailto:*"},{"url":"tel:*"},
                                             {"url":"http://*"},{"url":"https://*"}]}})"));
}

// A call passes only if command, window label, origin and, for a scoped command, arguments all
// fit. Most refused rows differ from an allowed one in a single respect, so a failure points at
// the check that changed.
TEST(Grants, Table) {
  struct Case {
    const char* command;
    // JSON text, parsed for each case. It matters for open_url, where a number in place of the
    // address, or a space before https, matches no pattern and is refused.
    const char* args;
    const char* label;
    const char* origin;
    // Refused commands include close relatives of granted ones, such as exit beside restart, hide
    // beside show and open_path beside reveal_item_in_dir, so a grant widened to a whole plugin
    // would fail here.
    bool allowed;
  } cases[] = {
      {"plugin:process|restart", "{}", "main", "corvessa://app", true},
      {"plugin:process|exit", R"({"code":0})", "main", "corvessa://app", false},
      {"plugin:opener|open_url", R"({"url":"https://corvessa.test/a?b#c"})", "main", "corvessa://app", true},
      {"plugin:opener|open_url", R"({"url":"http://127.0.0.1:3000/"})", "main", "corvessa://app", true},
      {"plugin:opener|open_url", R"({"url":"mailto:someone@corvessa.test"})", "main", "corvessa://app", true},
      {"plugin:opener|open_url", R"({"url":"tel:+15550100"})", "main", "corvessa://app", true},
      {"plugin:opener|open_url", R"({"url":"file:///etc/passwd"})", "main", "corvessa://app", false},
      {"plugin:opener|open_url", R"({"url":"chat.corvessa://x"})", "main", "corvessa://app", false},
      {"plugin:opener|open_url", R"({"url":"javascript:void 0"})", "main", "corvessa://app", false},
      {"plugin:opener|open_url", R"({"url":" https://x"})", "main", "corvessa://app", false},
      {"plugin:opener|open_url", R"({"url":42})", "main", "corvessa://app", false},
      {"plugin:opener|open_path", R"({"path":"/etc/passwd"})", "main", "corvessa://app", false},
      {"plugin:opener|reveal_item_in_dir", R"({"path":"/tmp"})", "main", "corvessa://app", true},
      {"plugin:window|show", "{}", "main", "corvessa://app", true},
      {"plugin:window|show", "{}", "other", "corvessa://app", false},
      {"plugin:window|show", "{}", "main", "http://127.0.0.1:8000", false},
      {"plugin:window|show", "{}", "main", "corvessa://ipc", false},
      {"plugin:app|version", "{}", "main", "https://app.corvessa.test", false},
      {"plugin:window|hide", "{}", "main", "corvessa://app", false},
      {"plugin:window|set_title", "{}", "main", "corvessa://app", false},
      {"plugin:window|is_maximized", "{}", "main", "corvessa://app", true},
      {"plugin:window|start_dragging", "{}", "main", "corvessa://app", true},
      {"plugin:deep-link|get_current", "{}", "main", "corvessa://app", true},
      {"plugin:deep-link|register", R"({"protocol":"x"})", "main", "corvessa://app", false},
      {"plugin:updater|check", "{}", "main", "corvessa://app", true},
      {"plugin:updater|download", R"({"rid":1})", "main", "corvessa://app", true},
      {"plugin:updater|install", R"({"rid":1})", "main", "corvessa://app", true},
      {"plugin:updater|download_and_install", R"({"rid":1})", "main", "corvessa://app", true},
      {"plugin:updater|check", "{}", "main", "http://127.0.0.1:3000", false},
      {"plugin:updater|check", "{}", "other", "corvessa://app", false},
      {"plugin:resources|close", R"({"rid":1})", "main", "corvessa://app", true},
      {"plugin:clipboard-manager|read_text", "{}", "main", "corvessa://app", false},
      {"plugin:window-state|save_window_state", "{}", "main", "corvessa://app", false},
      {"plugin:log|log", "{}", "main", "corvessa://app", false},
      {"plugin:webview|clear_all_browsing_data", "{}", "main", "corvessa://app", false},
      {"plugin:app|default_window_icon", "{}", "main", "corvessa://app", false},
      {"plugin:event|listen", R"({"event":"x","handler":1})", "main", "corvessa://app", true},
  };
  // Goes through every row without stopping at a failure, and prints the full request, since many
  // rows share a command.
  for (const auto& c : cases)
    EXPECT_EQ(allowed(c.command, ws::Json::parse(c.args), c.label, c.origin), c.allowed)
        << c.command << " " << c.args << " " << c.label << " " << c.origin;
}

}  // namespace
