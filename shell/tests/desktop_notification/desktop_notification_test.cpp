/*
 * Drives the notification module against a real session bus with a mock service. A test shows a
 * toast through the command function, reads what the service recorded, then makes the service emit
 * a click or close signal and checks the event that the fake app received. Signals arrive on
 * another thread, so positive results are polled for, and negative ones are proved by a later
 * marker click that must be handled after them.
 */
#include "desktop_notification/desktop_notification.hpp"

#include "menu/log_capture.hpp"
#include "private_bus.hpp"
#include "support/fake_app.hpp"
#include "toast.hpp"
#include "window_shell/log.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace dn = app_lib::desktop_notification;
using menu_test::LogCapture;
using notification_test::PrivateBus;

namespace {

// Polls every 10 ms and gives up after the limit, so a lost signal fails the test instead of
// hanging it. The condition is checked before the clock, so one that already holds succeeds even
// with a zero limit.
template <class F>
bool wait_for(F done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

ws::Json payload(const std::string& title, const std::string& body, const std::string& href) {
  return ws::Json{{"title", title}, {"body", body}, {"href", href}};
}

// Folds the three outcomes into one string, so that a comparison failure prints the error text and
// an error cannot be confused with a plain false.
std::string show_result(const ws::Result<bool>& r) {
  if (!r) return "error: " + r.error();
  return *r ? "true" : "false";
}

// Argument tuples of the two service signals: toast id with action key, and toast id with close
// reason. The floating variants are consumed by the emit helpers.
GVariant* action(std::uint32_t id, const char* key) { return g_variant_new("(us)", id, key); }
GVariant* closed(std::uint32_t id, std::uint32_t reason) { return g_variant_new("(uu)", id, reason); }

class DesktopNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.mutable_context().identifier = "chat.corvessa";
    app_.mutable_context().product_name = "Corvessa";
  }

  // The service runs before initialisation here. Tests for a missing service skip this helper and
  // call init_desktop_notifications themselves. A failed ASSERT only leaves this function, not the
  // calling test.
  void start(const std::optional<std::string>& capabilities = std::nullopt) {
    bus_.start_service(capabilities);
    ASSERT_EQ(dn::init_desktop_notifications(app_), std::nullopt);
    state_ = app_.state<dn::DesktopNotificationState>();
    ASSERT_NE(state_, nullptr);
  }

  std::string show(const ws::Json& notification) {
    return show_result(dn::show_desktop_notification(app_, *state_, notification));
  }

  std::size_t event_count() { return app_.events_snapshot().size(); }

  // Signals are handled in order on one thread, so once a later routed click arrived every earlier signal has
  // been handled too.
  void click_marker_and_wait(std::size_t events_before) {
    ASSERT_EQ(show(payload("marker", "m", "/marker")), "true");
    // The mock numbers toasts from 1 in the order shown, so the count of recorded calls is the id
    // of the newest: after two earlier toasts the marker is call 3 and has id 3.
    auto id = static_cast<std::uint32_t>(bus_.notify_calls().size());
    bus_.service_emits("ActionInvoked", action(id, "default"));
    // An exact count, not a minimum: if an earlier signal wrongly produced an event, the count
    // passes this value or the last payload differs.
    ASSERT_TRUE(wait_for([&] { return event_count() == events_before + 1; }));
    EXPECT_EQ(app_.events_snapshot().back().payload, "/marker");
  }

  // Declared first so that the bus address is in the environment before the app exists, and so
  // that the bus outlives both the app and the state on destruction.
  PrivateBus bus_;
  ws::test::FakeApp app_;
  std::shared_ptr<dn::DesktopNotificationState> state_;
};

TEST_F(DesktopNotifications, ShownToastReachesTheServiceAndItsClickEmitsTheRoute) {
  start();
  EXPECT_EQ(show(payload("T", "B", "/r/1")), "true");
  auto calls = bus_.notify_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "T");
  EXPECT_EQ(calls[0].body, "B");
  EXPECT_EQ(calls[0].app_name, "Corvessa");
  EXPECT_EQ(calls[0].desktop_entry, "chat.corvessa");
  ASSERT_GE(calls[0].actions.size(), 2u);
  // Actions are a flat list of key and label pairs, so element 0 is the key that a click sends
  // back.
  EXPECT_EQ(calls[0].actions[0], "default");

  bus_.service_emits("ActionInvoked", action(1, "default"));
  ASSERT_TRUE(wait_for([&] { return event_count() == 1; }));
  auto events = app_.events_snapshot();
  EXPECT_EQ(events[0].name, "desktop-notification-clicked");
  EXPECT_EQ(events[0].payload, ws::Json("/r/1"));
  // Showing and focusing the window is the page's job: the shell never touches it on a click.
  EXPECT_TRUE(app_.main().ops.empty());
}

TEST_F(DesktopNotifications, ArrayPayloadIsTitleBodyHref) {
  start();
  EXPECT_EQ(show(ws::Json::array({"T2", "B2", "/r/2"})), "true");
  auto calls = bus_.notify_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "T2");
  EXPECT_EQ(calls[0].body, "B2");
  bus_.service_emits("ActionInvoked", action(1, "default"));
  ASSERT_TRUE(wait_for([&] { return event_count() == 1; }));
  EXPECT_EQ(app_.events_snapshot()[0].payload, ws::Json("/r/2"));
}

TEST_F(DesktopNotifications, MalformedPayloadsAreArgumentErrors) {
  start();
  // Pairs a bad payload with the reason expected inside the standard invalid-argument message.
  struct Case {
    ws::Json notification;
    std::string why;
  };
  const std::vector<Case> cases = {
      {ws::Json::array({"T", "B"}), "expected an array of 3 strings (title, body, href), got 2 elements"},
      {ws::Json::array({"T", "B", "/r", "x"}), "expected an array of 3 strings (title, body, href), got 4 elements"},
      {ws::Json::array({"T", 1, "/r"}), "field `body` must be a string"},
      {ws::Json{{"title", "T"}, {"href", "/r"}}, "missing field `body`"},
      {ws::Json{{"title", 5}, {"body", "B"}, {"href", "/r"}}, "field `title` must be a string"},
      {ws::Json{{"title", "T"}, {"body", "B"}, {"href", nullptr}}, "field `href` must be a string"},
      {ws::Json("T"), "expected an object with title, body and href"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(show(c.notification),
              "error: " + ws::error_invalid_args("show_desktop_notification", "notification", c.why))
        << c.notification.dump();
  // Validation comes before any bus traffic, so none of the bad payloads may have reached the
  // service.
  EXPECT_TRUE(bus_.notify_calls().empty());
  // Other members are ignored.
  EXPECT_EQ(show(ws::Json{{"title", "T"}, {"body", "B"}, {"href", ""}, {"extra", 1}}), "true");
}

TEST_F(DesktopNotifications, BodyMarkupIsEscapedOnlyForServicesThatReadMarkup) {
  start();
  EXPECT_EQ(show(payload("<i>T</i>", "<b>x</b> & <a href='y'>", "/r")), "true");
  auto calls = bus_.notify_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "<i>T</i>");  // the summary is plain text by definition
  EXPECT_EQ(calls[0].body, "&lt;b&gt;x&lt;/b&gt; &amp; &lt;a href=&apos;y&apos;&gt;");

  bus_.stop_service();
  // The new list lacks body-markup, so the body must now go out unescaped. The module therefore
  // cannot rely on the capabilities it saw from the earlier service.
  bus_.start_service(std::string("body actions"));
  EXPECT_EQ(show(payload("T", "<b>x</b> & y", "/r")), "true");
  calls = bus_.notify_calls();
  // The restarted mock is a new process with an empty record, hence one call and not two.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].body, "<b>x</b> & y");
}

TEST_F(DesktopNotifications, DismissalAndForeignSignalsGiveNoEventOrRecord) {
  start();
  LogCapture log;
  ASSERT_EQ(show(payload("T", "B", "/r/1")), "true");  // id 1
  // Reason 2 means dismissed by the user. Closing must drop the stored route, so the click that
  // follows for the same id finds nothing.
  bus_.service_emits("NotificationClosed", closed(1, 2));
  bus_.service_emits("ActionInvoked", action(1, "default"));  // already closed: no longer ours
  bus_.service_emits("ActionInvoked", action(77, "default"));  // never shown by this program
  ASSERT_EQ(show(payload("T", "B", "/r/3")), "true");          // id 2
  bus_.impostor_emits("ActionInvoked", action(2, "default"));  // right id, wrong sender
  // Waiting for the marker proves that the four signals above were handled, so the single event is
  // the marker's own.
  click_marker_and_wait(0);
  EXPECT_EQ(app_.events_snapshot().size(), 1u);
  EXPECT_TRUE(log.records().empty());

  // The genuine click on id 2 still works once.
  bus_.service_emits("ActionInvoked", action(2, "default"));
  ASSERT_TRUE(wait_for([&] { return event_count() == 2; }));
  EXPECT_EQ(app_.events_snapshot()[1].payload, ws::Json("/r/3"));
}

TEST_F(DesktopNotifications, ResponsesWithoutRouteAreLoggedAtDebug) {
  start();
  LogCapture log;
  ASSERT_EQ(show(payload("T", "B", "")), "true");     // id 1: no route
  ASSERT_EQ(show(payload("T", "B", "/r/2")), "true");  // id 2
  // Two ways to have nothing to open: toast 1 was shown with an empty href, and toast 2 has a
  // route but its signal carries an action other than the default one.
  bus_.service_emits("ActionInvoked", action(1, "default"));
  bus_.service_emits("ActionInvoked", action(2, "reply"));
  click_marker_and_wait(0);
  EXPECT_EQ(app_.events_snapshot().size(), 1u);
  auto records = log.records();
  ASSERT_EQ(records.size(), 2u);
  for (const auto& r : records) {
    EXPECT_EQ(r.level, ws::log::Level::Debug);
    EXPECT_EQ(r.target, "app_lib::desktop_notification");
  }
  // Signals are handled in the order sent, so the records can be checked by position.
  EXPECT_EQ(records[0].message, "ignoring desktop notification response without route: Default");
  EXPECT_EQ(records[1].message, "ignoring desktop notification response without route: Other(\"reply\")");
}

TEST_F(DesktopNotifications, FailedEmitIsLoggedAtError) {
  start();
  LogCapture log;
  // Makes the fake app refuse events. The wait below watches the log, because that is where this
  // outcome shows.
  app_.emit_ok = false;
  ASSERT_EQ(show(payload("T", "B", "/r/1")), "true");
  bus_.service_emits("ActionInvoked", action(1, "default"));
  ASSERT_TRUE(wait_for([&] { return log.records().size() >= 1; }));
  auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, ws::log::Level::Error);
  EXPECT_TRUE(records[0].message.starts_with("failed to emit desktop notification click: ")) << records[0].message;
}

TEST_F(DesktopNotifications, PermissionIsGrantedWhileTheServiceAnswers) {
  start();
  EXPECT_EQ(show_result(dn::request_desktop_notification_permission(*state_)), "true");
  bus_.stop_service();
  auto r = show_result(dn::request_desktop_notification_permission(*state_));
  // The error must carry the bus name of the service, which tells the user what is absent from the
  // session.
  EXPECT_TRUE(r.starts_with("error: ")) << r;
  EXPECT_NE(r.find("org.freedesktop.Notifications"), std::string::npos) << r;
}

TEST_F(DesktopNotifications, MissingServiceLeavesStartUpAloneAndCommandsAnswerItsError) {
  // Only the bus is running at this point. Initialisation must still return no error and register
  // its state, because the commands need that state to answer.
  ASSERT_EQ(dn::init_desktop_notifications(app_), std::nullopt);
  state_ = app_.state<dn::DesktopNotificationState>();
  ASSERT_NE(state_, nullptr);
  auto r = show(payload("T", "B", "/r/1"));
  EXPECT_TRUE(r.starts_with("error: ")) << r;
  EXPECT_NE(r.find("org.freedesktop.Notifications"), std::string::npos) << r;
  EXPECT_TRUE(show_result(dn::request_desktop_notification_permission(*state_)).starts_with("error: "));

  // A service that appears later is used from then on.
  bus_.start_service();
  EXPECT_EQ(show(payload("T", "B", "/r/1")), "true");
  bus_.service_emits("ActionInvoked", action(1, "default"));
  ASSERT_TRUE(wait_for([&] { return event_count() == 1; }));
}

TEST(DesktopNotificationsWithoutBus, StartUpSucceedsAndCommandsAnswerAnError) {
  // The values are copied before the variables are removed, as the pointers from getenv need not
  // survive a change to the environment.
  std::optional<std::string> address, display;
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS")) address = a;
  if (const char* d = std::getenv("DISPLAY")) display = d;
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("DISPLAY");  // no X11 either, so nothing autolaunches a bus
  {
    // The inner block ends the app and its state while the variables are still unset, before the
    // old values return.
    ws::test::FakeApp app;
    ASSERT_EQ(dn::init_desktop_notifications(app), std::nullopt);
    auto state = app.state<dn::DesktopNotificationState>();
    ASSERT_NE(state, nullptr);
    auto r = show_result(dn::show_desktop_notification(app, *state, payload("T", "B", "/r")));
    // The prefix is 7 characters long, so a longer string means that a real message follows it.
    EXPECT_TRUE(r.starts_with("error: ") && r.size() > 7) << r;
    EXPECT_TRUE(show_result(dn::request_desktop_notification_permission(*state)).starts_with("error: "));
  }
  if (address) setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
  if (display) setenv("DISPLAY", display->c_str(), 1);
}

TEST(ToastDebugForm, NamesTheAction) {
  EXPECT_EQ(ws::toast::debug_form({ws::toast::ActionKind::Default, {}}), "Default");
  EXPECT_EQ(ws::toast::debug_form({ws::toast::ActionKind::Dismiss, {}}), "Dismiss");
  // Quotes inside the action key are escaped, so the key's end stays clear in a log line.
  EXPECT_EQ(ws::toast::debug_form({ws::toast::ActionKind::Other, "say \"hi\""}), "Other(\"say \\\"hi\\\"\")");
}

}  // namespace
