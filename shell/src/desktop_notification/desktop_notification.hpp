#pragma once
// Desktop notifications: the page raises system toasts through the shell; a click on one of them is forwarded to
// the page as the event "desktop-notification-clicked" carrying the toast's route, and brings the main window up.
#include "window_shell/app.hpp"
#include "window_shell/ipc.hpp"
#include "window_shell/result.hpp"

#include <memory>
#include <optional>
#include <string>

namespace ws::toast {
class NotificationManager;
struct Response;
}

namespace app_lib::desktop_notification {

inline constexpr const char* kLogTarget = "app_lib::desktop_notification";
inline constexpr const char* kClickedEvent = "desktop-notification-clicked";

// Managed state: the toast facility's notification manager, shared by both commands (safe for concurrent use).
struct DesktopNotificationState {
  std::shared_ptr<ws::toast::NotificationManager> manager;
};

// Setup step: starts the notification manager for the app's identifier, registers the click callback and the
// state. Fails only when the callback cannot be registered; a missing notification service is not a failure.
std::optional<std::string> init_desktop_notifications(ws::AppHandle& app);

// The command `show_desktop_notification`. `notification` is {"title","body","href"} (three strings) or an array
// of those three strings in that order. True when handed to the system, false when not permitted; otherwise the
// argument error or the facility's error text.
ws::Result<bool> show_desktop_notification(ws::AppHandle& app, DesktopNotificationState& state,
                                           const ws::Json& notification);

// The command `request_desktop_notification_permission`: the facility's answer, or its error text.
ws::Result<bool> request_desktop_notification_permission(DesktopNotificationState& state);

// The facility's response callback (its own thread): a click on a toast with a route emits the route and brings
// the main window forward; a dismissal does nothing; anything else is logged at Debug.
void on_notification_response(ws::AppHandle& app, const ws::toast::Response& response);

}  // namespace app_lib::desktop_notification
