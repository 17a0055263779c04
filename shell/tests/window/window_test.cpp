// The program's window: one "Corvessa" window on the embedded start page, assets served from the table, the
// minimum size, and storage that survives a restart.
#include "support/shell_session.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <sstream>

namespace {

using ws::test::json;

std::string read_web_file(const std::string& rel) {
  std::ifstream in(std::string(CORVESSA_WEB_DIR) + "/" + rel, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Byte equality, reported by size and first difference rather than by dumping whole pages.
::testing::AssertionResult same(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return ::testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                       << " (the build embeds the web dir as it was when built); first difference at "
                                       << i;
}

// The mapped windows titled "Corvessa". The setup hook shows the window; the X server may need a moment to map it.
std::vector<std::string> main_windows(const ws::test::XDisplay& display) {
  std::vector<std::string> ids;
  ws::test::wait_until([&] {
    ids = ws::test::xdotool(display, "search --onlyvisible --name '^Corvessa$'");
    return !ids.empty();
  });
  return ids;
}

TEST(Window, OneCorvessaWindowOnTheEmbeddedStartPage) {
  ws::test::XDisplay display;
  ws::test::TempHome home;
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
  ASSERT_TRUE(shell.wait_loaded());
  json page = shell.run_async(R"(
    const r = await fetch('/');
    const start = performance.getEntriesByType('navigation')[0];
    return {origin: location.origin, secure: isSecureContext, html: await r.text(), bridge: typeof window.__CORVESSA__,
            path: location.pathname, loaded: start ? start.name : ''};
  )");
  // Loaded at the origin's root, so the client's router runs its index route (which may then move on).
  EXPECT_EQ(page["loaded"], "corvessa://app/");
  EXPECT_NE(page["path"], "/index.html");
  EXPECT_EQ(page["origin"], "corvessa://app");
  EXPECT_EQ(page["secure"], true);
  EXPECT_EQ(page["bridge"], "object");
  EXPECT_TRUE(same(page["html"].get<std::string>(), read_web_file("index.html")));
  auto windows = main_windows(display);
  EXPECT_EQ(windows.size(), 1u);
  auto all = ws::test::xdotool(display, "search --onlyvisible --name '.'");
  EXPECT_EQ(all.size(), 1u) << "only the main window is mapped";
}

TEST(Window, AssetsResolveAndCarryNoPolicy) {
  ws::test::XDisplay display;
  ws::test::TempHome home;
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
  ASSERT_TRUE(shell.wait_loaded());
  json r = shell.run_async(R"(
    const get = async (p) => {
      const r = await fetch(p);
      return {status: r.status, type: r.headers.get('content-type'), csp: r.headers.get('content-security-policy'),
              text: await r.text()};
    };
    return {
      billing: await get('/settings/billing/'),
      billingPlain: await get('/settings/billing'),
      missingScript: await get('/_expo/static/js/web/index-00000000000000000000000000000000.js'),
      queried: await get('/settings/billing?x=1#y'),
      root: await get('/'),
      manifest: await get('/manifest.json'),
    };
  )");
  std::string billing = read_web_file("settings/billing.html"), index = read_web_file("index.html");
  ASSERT_FALSE(billing.empty());
  for (const char* key : {"billing", "billingPlain", "missingScript", "queried", "root", "manifest"}) {
    EXPECT_EQ(r[key]["status"], 200) << key;
    EXPECT_TRUE(r[key]["csp"].is_null()) << key;
  }
  EXPECT_TRUE(same(r["billing"]["text"].get<std::string>(), billing)) << "billing";
  EXPECT_TRUE(same(r["billingPlain"]["text"].get<std::string>(), billing)) << "billingPlain";
  EXPECT_TRUE(same(r["queried"]["text"].get<std::string>(), billing)) << "queried";
  EXPECT_TRUE(same(r["missingScript"]["text"].get<std::string>(), index)) << "missingScript";
  EXPECT_TRUE(same(r["root"]["text"].get<std::string>(), index)) << "root";
  EXPECT_EQ(r["billing"]["type"].get<std::string>().rfind("text/html", 0), 0u);
  EXPECT_EQ(r["manifest"]["type"].get<std::string>().rfind("application/json", 0), 0u);
}

TEST(Window, CarriesItsIconAndCannotBeResizedBelowItsMinimum) {
  ws::test::XDisplay display(/*window_manager=*/true);
  ws::test::TempHome home;
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
  ASSERT_TRUE(shell.wait_loaded());
  auto ids = main_windows(display);
  ASSERT_EQ(ids.size(), 1u);
  // The default window icon travels with the window (set where a window manager reads it).
  std::string cmd = "DISPLAY=" + display.name() + " xprop -id " + ids[0] + " WM_HINTS _NET_WM_ICON 2>/dev/null | head -c 400";
  std::string icon;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) icon += buf;
    pclose(p);
  }
  EXPECT_TRUE(icon.find("bitmap id # to use for icon") != std::string::npos ||
              icon.find("Icon (") != std::string::npos)
      << icon;
  // A first start opens maximized; a maximized window is not resized by the window manager.
  shell.run_async("await window.__CORVESSA__.invoke('plugin:window|unmaximize');");
  ASSERT_TRUE(ws::test::wait_until(
      [&] { return shell.run_async("return await window.__CORVESSA__.invoke('plugin:window|is_maximized');") == false; }));
  // The X server takes the small size at once; the window then settles at its minimum, and the page follows.
  auto x_width = [&] {
    auto geometry = ws::test::xdotool(display, "getwindowgeometry " + ids[0]);
    int w = 0, h = 0;
    return geometry.size() > 2 && std::sscanf(geometry[2].c_str(), " Geometry: %dx%d", &w, &h) == 2 ? w : 0;
  };
  ws::test::xdotool(display, "windowsize --sync " + ids[0] + " 300 200");
  json size;
  EXPECT_TRUE(ws::test::wait_until([&] {
    size = shell.execute("return [window.innerWidth, window.innerHeight];");
    return x_width() >= 800 && size[0].get<int>() == x_width();
  })) << "window " << x_width() << ", page " << size;
  EXPECT_GE(size[0].get<int>(), 800);
  EXPECT_GE(size[1].get<int>(), 600 - 40) << "the web view fills the window below any menu bar";
  // Direct resizes by the program itself are clamped as well; the reply is the rect once the resize is done.
  json rect = shell.command("POST", "/window/rect", {{"width", 320}, {"height", 240}});
  EXPECT_GE(rect["width"].get<int>(), 800);
  EXPECT_GE(rect["height"].get<int>(), 600);
  rect = shell.command("GET", "/window/rect");
  EXPECT_GE(rect["width"].get<int>(), 800);
  EXPECT_GE(rect["height"].get<int>(), 600);
}

TEST(Window, LocalStorageSurvivesARestart) {
  ws::test::XDisplay display;
  ws::test::TempHome home;
  const std::string value = "kept-" + std::to_string(::getpid());
  {
    ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
    ASSERT_TRUE(shell.wait_loaded());
    EXPECT_TRUE(shell.execute("return localStorage.getItem('corvessa-window-test');").is_null());
    shell.execute("localStorage.setItem('corvessa-window-test', arguments[0]); return 0;", json::array({value}));
    // Storage is written behind the page's back: wait until it is on disk.
    EXPECT_TRUE(ws::test::wait_until([&] { return home.any_file_holds(home.root() / "data", value); }));
    shell.end();
  }
  ASSERT_TRUE(home.wait_instance_gone("chat.corvessa"));
  {
    ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
    ASSERT_TRUE(shell.wait_loaded());
    EXPECT_EQ(shell.execute("return localStorage.getItem('corvessa-window-test');"), value);
  }
  EXPECT_TRUE(std::filesystem::exists(home.root() / "data" / "chat.corvessa"));
}

}  // namespace
