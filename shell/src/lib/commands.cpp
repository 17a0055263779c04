// The command registry: the shell's own IPC commands by exact name. Synchronous commands answer on the thread that
// delivered the call; asynchronous ones run as tasks on the async runtime and answer from there.
#include "desktop_notification/desktop_notification.hpp"
#include "lib/app_lib.hpp"
#include "local_file/local_file.hpp"
#include "upload_session/upload_session.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace app_lib {
namespace {

using desktop_notification::DesktopNotificationState;
using local_file::LocalFileState;
using upload_session::UploadSessionState;

// A null result means the call has already been rejected, so the caller must return without
// answering. The shared pointer keeps the state alive while the command uses it; arg only names
// the parameter in the error text.
template <class State>
std::shared_ptr<State> state_or_reject(ws::AppHandle& app, const ws::CommandCall& call, std::string_view arg) {
  auto state = app.state<State>();
  if (!state) call.resolver.reject(ws::error_state_not_managed(arg, call.command));
  return state;
}

// Reads one argument; on a missing or mistyped value the call is rejected with the reader's error.
template <class Read>
auto arg_or_reject(const ws::CommandCall& call, std::string_view key, Read read) {
  // The same contract as for the state: an empty value means the rejection is already sent. The
  // reader returns a result whose error() becomes the answer.
  auto value = read(call, key);
  if (!value) call.resolver.reject(value.error());
  return value;
}

// For commands that have nothing to return: no error becomes a null result.
void reply_null_or_error(const ws::CommandCall& call, const std::optional<std::string>& error) {
  if (error)
    call.resolver.reject(*error);
  else
    call.resolver.resolve_value(ws::Json(nullptr));
}

void pending_local_file(ws::AppHandle& app, ws::CommandCall& call) {
  if (auto state = state_or_reject<LocalFileState>(app, call, "state"))
    call.resolver.resolve_value(local_file::pending_local_file(*state));
}

void current_local_file(ws::AppHandle& app, ws::CommandCall& call) {
  if (auto state = state_or_reject<LocalFileState>(app, call, "state"))
    call.resolver.resolve_value(local_file::current_local_file(*state));
}

void acknowledge_local_file(ws::AppHandle& app, ws::CommandCall& call) {
  auto state = state_or_reject<LocalFileState>(app, call, "state");
  if (!state) return;
  auto id = arg_or_reject(call, "id", ws::command_arg_u64);
  // Returning here keeps the call at one answer, as the rejection went out while reading the id.
  if (!id) return;
  reply_null_or_error(call, local_file::acknowledge_local_file(*state, *id));
}

// "state", "id" and "readId", in that order: what a cancel and a read both name.
struct ReadArgs {
  // Owns a share of the state, so the reference passed on from it stays valid for as long as this
  // record lives.
  std::shared_ptr<LocalFileState> state;
  std::uint64_t id;
  std::string read_id;
};

// Stops at the first failure: a call lacking both "id" and "readId" is rejected for "id" alone. An
// empty result means there is nothing left to answer.
std::optional<ReadArgs> read_args_or_reject(ws::AppHandle& app, const ws::CommandCall& call) {
  auto state = state_or_reject<LocalFileState>(app, call, "state");
  if (!state) return std::nullopt;
  auto id = arg_or_reject(call, "id", ws::command_arg_u64);
  if (!id) return std::nullopt;
  auto read_id = arg_or_reject(call, "readId", ws::command_arg_string);
  if (!read_id) return std::nullopt;
  return ReadArgs{std::move(state), *id, std::move(*read_id)};
}

void cancel_local_file_read(ws::AppHandle& app, ws::CommandCall& call) {
  if (auto a = read_args_or_reject(app, call))
    reply_null_or_error(call, local_file::cancel_local_file_read(*a->state, a->id, a->read_id));
}

void read_local_file(ws::AppHandle& app, ws::CommandCall& call) {
  auto a = read_args_or_reject(app, call);
  if (!a) return;
  auto channel = arg_or_reject(call, "onChunk", ws::command_channel_arg);
  if (!channel) return;
  // The resolver is handed on and no answer is given here. The channel is read last, so a bad id
  // or readId is reported before a bad channel.
  local_file::read_local_file(app, *a->state, a->id, a->read_id, std::move(channel).value(), call.resolver);
}

void upload_session_request(ws::AppHandle& app, ws::CommandCall& call) {
  auto state = state_or_reject<UploadSessionState>(app, call, "client");
  if (!state) return;
  auto result = upload_session::upload_session_request(*state, call);
  // The result holds either the JSON reply or an error text, and the alternative decides between
  // resolving and rejecting.
  if (auto* reply = std::get_if<ws::OrderedJson>(&result))
    call.resolver.resolve_value(*reply);
  else
    call.resolver.reject(std::get<std::string>(result));
}

// False is a successful answer and resolves the call; only an error text rejects it.
void reply_bool_or_error(const ws::CommandCall& call, const ws::Result<bool>& result) {
  if (result)
    call.resolver.resolve_value(ws::Json(*result));
  else
    call.resolver.reject(result.error());
}

void show_desktop_notification(ws::AppHandle& app, ws::CommandCall& call) {
  auto state = state_or_reject<DesktopNotificationState>(app, call, "state");
  if (!state) return;
  // Any JSON passes here. Its shape is checked further down, and that error text reaches the page
  // through the rejection.
  auto notification = arg_or_reject(call, "notification", ws::command_arg_json);
  if (!notification) return;
  reply_bool_or_error(call, desktop_notification::show_desktop_notification(app, *state, *notification));
}

void request_desktop_notification_permission(ws::AppHandle& app, ws::CommandCall& call) {
  if (auto state = state_or_reject<DesktopNotificationState>(app, call, "state"))
    reply_bool_or_error(call, desktop_notification::request_desktop_notification_permission(*state));
}

// Fallback answers for commands that throw. They need only the call, so they work whatever state
// the command left behind.
void answer_null(const ws::CommandCall& call) { call.resolver.resolve_value(ws::Json(nullptr)); }
void answer_state_unavailable(const ws::CommandCall& call) { call.resolver.reject(local_file::kStateUnavailable); }
void answer_could_not_read(const ws::CommandCall& call) { call.resolver.reject(local_file::kCouldNotRead); }

// One row of the registry. The name is a view, so it must refer to text that lives as long as the
// table, as the literals below do.
struct Command {
  std::string_view name;
  bool async;
  void (*run)(ws::AppHandle&, ws::CommandCall&);
  // The answer when the command ends abnormally (throws); null leaves it to the resolver's own answer when dropped.
  void (*on_abnormal_end)(const ws::CommandCall&);
};

// Names must be unique, since the first match wins. The table has static lifetime, which the
// asynchronous tasks rely on: they keep a reference to their row.
constexpr Command kCommands[] = {
    {"read_local_file", true, read_local_file, answer_could_not_read},
    {"current_local_file", false, current_local_file, answer_null},
    {"pending_local_file", false, pending_local_file, answer_null},
    {"acknowledge_local_file", false, acknowledge_local_file, answer_state_unavailable},
    {"cancel_local_file_read", false, cancel_local_file_read, answer_state_unavailable},
    {"upload_session_request", true, upload_session_request, nullptr},
    {"show_desktop_notification", true, show_desktop_notification, nullptr},
    {"request_desktop_notification_permission", true, request_desktop_notification_permission, nullptr},
};

// Stops every exception here, so none reaches the event loop or the async runtime. With a fallback
// the page gets that answer; with null nothing is sent from here.
void run_guarded(const Command& command, ws::AppHandle& app, ws::CommandCall& call) {
  try {
    command.run(app, call);
  } catch (...) {
    // The resolver ignores a second answer, so one given before the throw stands.
    if (command.on_abnormal_end) command.on_abnormal_end(call);
  }
}

}  // namespace

bool invoke_handler(ws::AppHandle& app, ws::CommandCall& call) {
  for (const Command& command : kCommands) {
    if (call.command != command.name) continue;
    // A synchronous command has run to its end before this returns, and the call stays with the
    // caller.
    if (!command.async) {
      run_guarded(command, app, call);
      return true;
    }
    // The call moves into the task, because the caller's object may be gone by the time it runs;
    // after a true result the caller must not rely on its contents. app is held by reference and
    // must outlive the task. The lambda is mutable because commands take a non-const call.
    app.spawn_async([&app, &command, call = std::move(call)]() mutable { run_guarded(command, app, call); });
    return true;
  }
  // Nothing was moved or answered, so the caller still has the whole call and must see to its
  // answer.
  return false;
}

}  // namespace app_lib
