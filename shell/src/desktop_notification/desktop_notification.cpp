/*
 * Turns a page's request into a system toast and a click on that toast back into a page event.
 * Setup starts the notification manager, registers the response callback and stores the manager as
 * managed state, which both commands then use. Showing checks the argument, asks for the current
 * permission and only then builds the request. The route travels in the toast's user_info under
 * "href", and the callback reads it from there, so both places must use the same key. Errors come
 * back as text instead of exceptions.
 */
#include "desktop_notification/desktop_notification.hpp"

#include "toast.hpp"
#include "window_shell/log.hpp"

#include <array>

namespace app_lib::desktop_notification {

namespace {

constexpr const char* kCommand = "show_desktop_notification";
constexpr const char* kArgument = "notification";
constexpr const char* kDefaultProductName = "Corvessa";

struct Payload {
  std::string title;
  std::string body;
  std::string href;
};

// Accepts an object, whose extra keys are ignored, or an array of exactly three strings. The first
// bad field ends the check: {"title":"A","body":"B"} gives "missing field `href`".
ws::Result<Payload> read_payload(const ws::Json& value) {
  constexpr std::array<const char*, 3> fields = {"title", "body", "href"};
  std::array<std::string, 3> texts;
  if (value.is_object()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      auto it = value.find(fields[i]);
      if (it == value.end()) return ws::fail(std::string("missing field `") + fields[i] + "`");
      if (!it->is_string()) return ws::fail(std::string("field `") + fields[i] + "` must be a string");
      texts[i] = it->get<std::string>();
    }
  } else if (value.is_array()) {
    if (value.size() != fields.size())
      return ws::fail("expected an array of 3 strings (title, body, href), got " + std::to_string(value.size()) +
                      " elements");
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!value[i].is_string()) return ws::fail(std::string("field `") + fields[i] + "` must be a string");
      texts[i] = value[i].get<std::string>();
    }
  } else {
    return ws::fail("expected an object with title, body and href");
  }
  // Filled by position, so the order of the names in fields must match the order of Payload's
  // members.
  return Payload{std::move(texts[0]), std::move(texts[1]), std::move(texts[2])};
}

std::string notification_error_text(const std::string& error) { return error; }

}  // namespace

void on_notification_response(ws::AppHandle& app, const ws::toast::Response& response) {
  if (response.action.kind == ws::toast::ActionKind::Default) {
    auto href = response.user_info.find("href");
    // A missing or empty route is not emitted; such a click falls through to the Debug line at the
    // end.
    if (href != response.user_info.end() && !href->second.empty()) {
      if (!app.emit(kClickedEvent, ws::Json(href->second)))
        WS_LOG(Error, kLogTarget, "failed to emit desktop notification click: {}", "no page could receive the event");
      // The page shows and focuses the window itself; the shell only forwards the route.
      return;
    }
  }
  if (response.action.kind == ws::toast::ActionKind::Dismiss) return;
  WS_LOG(Debug, kLogTarget, "ignoring desktop notification response without route: {}",
         ws::toast::debug_form(response.action));
}

std::optional<std::string> init_desktop_notifications(ws::AppHandle& app) {
  auto started = ws::toast::NotificationManager::start(app.context().identifier);
  if (!started) return notification_error_text(started.error());
  auto manager = std::move(started).value();
  // The callback keeps a reference to app, so app must outlive the manager. Registration comes
  // before the state is stored, so a failure here leaves no state managed.
  if (auto e = manager->register_callback([&app](const ws::toast::Response& r) { on_notification_response(app, r); },
                                          {}))
    return notification_error_text(*e);
  auto state = std::make_shared<DesktopNotificationState>();
  state->manager = std::move(manager);
  // manage refuses when a state of this type is already there, which makes a second setup an
  // error.
  if (!app.states().manage(std::move(state))) return std::string("desktop notification state is already managed");
  return std::nullopt;
}

ws::Result<bool> show_desktop_notification(ws::AppHandle& app, DesktopNotificationState& state,
                                           const ws::Json& notification) {
  // Checked before the permission, so a malformed argument is reported even when toasts are not
  // permitted.
  auto payload = read_payload(notification);
  if (!payload) return ws::fail(ws::error_invalid_args(kCommand, kArgument, payload.error()));
  auto& p = *payload;

  auto permitted = state.manager->permission_state();
  if (!permitted) return ws::fail(notification_error_text(permitted.error()));
  // Not being permitted is an ordinary answer, kept apart from the error texts.
  if (!*permitted) return false;

  ws::toast::NotificationRequest request;
  request.title = std::move(p.title);
  request.body = std::move(p.body);
  const auto& product = app.context().product_name;
  request.subtitle = product.empty() ? kDefaultProductName : product;
  // Without a route no entry is added, and a later click on the toast raises no event.
  if (!p.href.empty()) request.user_info.emplace("href", std::move(p.href));
  if (auto e = state.manager->show(request)) return ws::fail(notification_error_text(*e));
  return true;
}

ws::Result<bool> request_desktop_notification_permission(DesktopNotificationState& state) {
  auto answer = state.manager->request_permission();
  if (!answer) return ws::fail(notification_error_text(answer.error()));
  return *answer;
}

}  // namespace app_lib::desktop_notification
