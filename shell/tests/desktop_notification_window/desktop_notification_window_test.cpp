/*
 * Runs the built program on a private bus and a test X display, and follows a toast from the
 * page's command to the service and back as a click event. Page scripts register a listener and
 * show toasts, the mock service emits the signals, and xdotool checks what the window manager did
 * with the window. The bus has to exist before the program starts, since the program finds it
 * through the inherited environment.
 */
#include "desktop_notification/private_bus.hpp"
#include "support/shell_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using notification_test::PrivateBus;
using ws::test::json;

namespace {

// Like the web client's bridge: on a click the page brings its window forward, then opens the route.
constexpr const char* kListen = R"(
  window.__clicks = [];
  await window.__CORVESSA__.listen('desktop-notification-clicked', async (e) => {
    window.__clicks.push(e.payload ?? e);
    await window.__CORVESSA__.invoke('plugin:window|show').catch(() => {});
    await window.__CORVESSA__.invoke('plugin:window|set_focus').catch(() => {});
  });
)";

// Turns a rejected command into an object with an `error` member, so the test can tell a refusal
// from the plain true of success.
constexpr const char* kShow = R"(
  try {
    return await window.__CORVESSA__.invoke('show_desktop_notification', { notification: args[0] });
  } catch (e) {
    return { error: String(e && e.message ? e.message : e) };
  }
)";

// Polls up to 200 times with 50 ms pauses, about 10 seconds. On a timeout it returns what was
// there, so the caller's comparison prints the actual clicks.
json clicks_after(ws::test::ShellSession& shell, std::size_t count) {
  json clicks;
  for (int i = 0; i < 200; ++i) {
    clicks = shell.execute("return window.__clicks;");
    if (clicks.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return clicks;
}

// The shown top-level window (GTK also makes a hidden leader window with the same name).
std::string main_window(const ws::test::XDisplay& display) {
  auto ids = ws::test::xdotool(display, "search --onlyvisible --name '^Corvessa$'");
  return ids.empty() ? "" : ids[0];
}

// Same limit as clicks_after, for conditions outside the page.
bool wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(DesktopNotificationWindow, ClickOnAToastReachesThePageAndBringsTheWindowBack) {
  PrivateBus bus;
  bus.start_service();
  ws::test::XDisplay display(true);
  ws::test::TempHome home;
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
  ASSERT_TRUE(shell.wait_loaded());
  // The listener must be in place before the first signal, as it is what fills __clicks.
  shell.run_async(kListen);

  // The outer array is the script's argument list, so args[0] is the notification object itself.
  EXPECT_EQ(shell.run_async(kShow, json::array({{{"title", "T"}, {"body", "B"}, {"href", "/r/1"}}})), json(true));
  auto calls = bus.notify_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "T");
  EXPECT_EQ(calls[0].body, "B");

  auto window = main_window(display);
  ASSERT_FALSE(window.empty());
  ws::test::xdotool(display, "windowminimize --sync " + window);
  // Confirms that the window is really gone; otherwise finding it visible after the click would
  // prove nothing.
  ASSERT_TRUE(ws::test::xdotool(display, "search --onlyvisible --name '^Corvessa$'").empty());

  bus.service_emits("ActionInvoked", g_variant_new("(us)", 1u, "default"));
  EXPECT_EQ(clicks_after(shell, 1), json::array({"/r/1"}));
  EXPECT_TRUE(wait_until([&] {
    // Being visible is not enough: the active window must be the same one that was minimised.
    auto active = ws::test::xdotool(display, "getactivewindow");
    auto visible = ws::test::xdotool(display, "search --onlyvisible --name '^Corvessa$'");
    return !active.empty() && active[0] == window && !visible.empty();
  })) << "the main window was not shown and focused";

  // A dismissed toast sends nothing; the next click does, in order.
  EXPECT_EQ(shell.run_async(kShow, json::array({json::array({"T2", "B2", "/r/2"})})), json(true));
  // Ids follow the order shown, so this closes toast 2, and the click below belongs to toast 3.
  bus.service_emits("NotificationClosed", g_variant_new("(uu)", 2u, 2u));
  EXPECT_EQ(shell.run_async(kShow, json::array({{{"title", "T3"}, {"body", "B3"}, {"href", "/r/3"}}})), json(true));
  bus.service_emits("ActionInvoked", g_variant_new("(us)", 3u, "default"));
  // Route 2 must be absent: the later click has arrived by now, so an event for the dismissal
  // would have shown up before it.
  EXPECT_EQ(clicks_after(shell, 2), json::array({"/r/1", "/r/3"}));
}

TEST(DesktopNotificationWindow, WithoutAServiceTheProgramStartsAndTheCommandAnswersAnError) {
  PrivateBus bus;  // a session bus with no notification service on it
  ws::test::XDisplay display;
  ws::test::TempHome home;
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
  ASSERT_TRUE(shell.wait_loaded());
  auto reply = shell.run_async(kShow, json::array({{{"title", "T"}, {"body", "B"}, {"href", "/r/1"}}}));
  ASSERT_TRUE(reply.is_object() && reply.contains("error")) << reply.dump();
  // The service's bus name must reach the page, which shows that the bus error text passes through
  // the command reply.
  EXPECT_NE(reply["error"].get<std::string>().find("org.freedesktop.Notifications"), std::string::npos)
      << reply.dump();
}

}  // namespace
