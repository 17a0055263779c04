#pragma once
// Toast notifications. On Linux the manager talks to the freedesktop notification service on the session bus;
// on Windows it wraps the system's toast notifier. Commands and the click callback see only this interface.
#include "window_shell/result.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ws::toast {

struct NotificationRequest {
  std::string title;
  std::string body;
  // A further text line; the freedesktop service shows it as the sending application's name, Windows does not
  // display it.
  std::string subtitle;
  // Carried with the toast and handed back with its response.
  std::map<std::string, std::string> user_info;
};

enum class ActionKind { Default, Dismiss, Other };

struct Action {
  ActionKind kind = ActionKind::Default;
  std::string name;  // the action's key for Other
};

// "Default", "Dismiss" or "Other(\"name\")".
std::string debug_form(const Action& action);

struct Response {
  std::string id;
  Action action;
  std::optional<std::string> user_text;
  std::map<std::string, std::string> user_info;
};

// Called on the facility's own thread.
using ResponseCallback = std::function<void(const Response&)>;

class NotificationManager {
 public:
  // Starts the manager for an application identifier. A notification service that is not running is not an error
  // here: each operation reports it when it needs the service.
  static Result<std::shared_ptr<NotificationManager>> start(const std::string& app_id);

  ~NotificationManager();
  NotificationManager(const NotificationManager&) = delete;
  NotificationManager& operator=(const NotificationManager&) = delete;

  // Responses reach the callback only for toasts this manager showed.
  std::optional<std::string> register_callback(ResponseCallback callback, std::vector<std::string> categories);
  // Whether toasts may be shown now, or the facility's error text.
  Result<bool> permission_state();
  // Asks the first time; the answer, or the facility's error text.
  Result<bool> request_permission();
  // Shows the toast, or returns the facility's error text.
  std::optional<std::string> show(const NotificationRequest& request);

  struct Impl;

 private:
  explicit NotificationManager(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ws::toast
