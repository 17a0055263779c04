// The builder, plugin start-up, the setup hook, menu events and the command dispatcher.
#include "window_shell/core.hpp"
#include "window_shell/log.hpp"
#include "window_shell/resources.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace ws {

// Order matters: AppCore::build sets plugins up in the order they were added, and a command goes
// to the first one whose name matches.
Builder& Builder::plugin(std::shared_ptr<Plugin> plugin) {
  spec_.plugins.push_back(std::move(plugin));
  return *this;
}
// There is one handler and one setup hook, so a later call replaces the earlier one, while plugins
// and menu listeners add up.
Builder& Builder::invoke_handler(InvokeHandler handler) {
  spec_.invoke_handler = std::move(handler);
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  spec_.setup = std::move(hook);
  return *this;
}
Builder& Builder::on_menu_event(MenuEventListener listener) {
  spec_.menu_listeners.push_back(std::move(listener));
  return *this;
}

namespace {
// Lets a plain function stand in as a plugin that takes part in start-up. An empty hook counts as
// a successful setup.
class HookPlugin final : public Plugin {
 public:
  HookPlugin(std::string name, std::function<std::optional<std::string>(AppHandle&)> hook)
      : name_(std::move(name)), hook_(std::move(hook)) {}
  std::string name() const override { return name_; }
  std::optional<std::string> setup(AppHandle& app, const AppContext&) override { return hook_ ? hook_(app) : std::nullopt; }

 private:
  std::string name_;
  std::function<std::optional<std::string>(AppHandle&)> hook_;
};
}  // namespace

std::shared_ptr<Plugin> hook_plugin(std::string name, std::function<std::optional<std::string>(AppHandle&)> hook) {
  return std::make_shared<HookPlugin>(std::move(name), std::move(hook));
}

std::string origin_of(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme(url.substr(0, colon));
  for (char c : scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  if (url.substr(colon + 1, 2) != "//") return {};
  auto rest = url.substr(colon + 3);
  auto end = rest.find_first_of("/?#");
  std::string host(rest.substr(0, end));
  // The path is already cut off here, so an '@' further along in the URL cannot be mistaken for
  // the end of the user part.
  if (auto at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  if (host.empty()) return {};
  std::string out = scheme + "://" + host;
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Without a configured scheme no origin is local. The comparison is exact, so the origin must
// already be in the form local_origin() yields.
bool is_local_origin(const AppContext& context, std::string_view origin) {
  return !context.names.scheme.empty() && origin == context.names.local_origin();
}

bool is_app_origin(const AppContext& context, std::string_view origin) {
  if (is_local_origin(context, origin)) return true;
  // origin_of returns an empty string for a dev URL it cannot read; without the empty check, a
  // page with an empty origin would then match it.
  return context.dev_url && !origin.empty() && origin_of(*context.dev_url) == origin;
}

std::string error_origin_refused(std::string_view origin) {
  return fmt::format("commands are not accepted from origin \"{}\"", origin);
}
std::string error_not_allowed(std::string_view command) {
  return fmt::format("{} not allowed: no capability grants it to this window and origin", command);
}
std::string error_not_supported(std::string_view command) {
  return fmt::format("{} is not supported by this shell", command);
}

AppCore::AppCore(AppSpec spec, AppContext context) : spec_(std::move(spec)), context_(std::move(context)) {
  // The one table of resources handed to pages by id; facilities that hand some out find it here.
  spec_.states->manage(std::make_shared<ResourceTable>());
}

// Returns the error text, or nullopt on success. Errors already held in the spec come first, and
// only the first of them is reported.
std::optional<std::string> AppCore::build(AppHandle& app) {
  if (!spec_.errors.empty()) return spec_.errors.front();
  if (built_) return std::string("the app was already built");
  // Set before the plugins run, so a build that fails halfway cannot be tried again and no plugin
  // is set up twice.
  built_ = true;
  // The first failure stops the loop; plugins before it stay set up and those after it are never
  // started.
  for (auto& plugin : spec_.plugins) {
    if (auto err = plugin->setup(app, context_))
      return fmt::format("plugin {} failed to initialise: {}", plugin->name(), *err);
  }
  return std::nullopt;
}

std::optional<std::string> AppCore::run_setup(AppHandle& app) {
  if (!spec_.setup) return std::nullopt;
  return spec_.setup(app);
}

void AppCore::menu_event(AppHandle& app, const std::string& item_id) {
  for (auto& listener : spec_.menu_listeners) listener(app, item_id);
}

// Checks the origin, then sends "plugin:" commands through the grant check and the rest to the
// application's handler. The answer travels through call.resolver, not through a return value.
void AppCore::dispatch(AppHandle& app, CommandCall& call) {
  // Refused before anything runs: only pages of the local origin speak to the shell.
  if (!is_app_origin(context_, call.origin)) {
    call.resolver.reject(error_origin_refused(call.origin));
    return;
  }
  // A command that throws fails its call; it never takes the event loop down with it.
  try {
    // Names with this prefix never reach the invoke handler, even when no plugin knows them.
    if (call.command.starts_with("plugin:")) {
      dispatch_plugin(app, call);
      return;
    }
    // The handler returns true once it has taken the call, also if it answers later; false leads
    // to the "not found" reply.
    if (spec_.invoke_handler && spec_.invoke_handler(app, call)) return;
    call.resolver.reject(error_command_not_found(call.command));
  } catch (const std::exception& e) {
    WS_LOG(Error, "ws::ipc", "command {} failed: {}", call.command, e.what());
    // If the command answered before it threw, the one-shot resolver ignores this second reply.
    call.resolver.reject(fmt::format("command {} failed: {}", call.command, e.what()));
  }
}

namespace {

// A body that is not a JSON object reads as an empty one. The reference points into the call or to
// a static, so it stays valid while the call does.
const Json& args_of(const CommandCall& call) {
  static const Json empty = Json::object();
  const Json* a = std::get_if<Json>(&call.body);
  return a && a->is_object() ? *a : empty;
}

// As in the other built-in groups, true means the command was known and has been answered, even
// with an error; false lets dispatch_plugin reject it as unsupported.
bool app_command(AppHandle& app, const std::string& cmd, CommandCall& call) {
  const auto& ctx = app.context();
  if (cmd == "version") call.resolver.resolve_value(Json(ctx.version));
  else if (cmd == "name") call.resolver.resolve_value(Json(ctx.product_name));
  else if (cmd == "identifier") call.resolver.resolve_value(Json(ctx.identifier));
  else return false;
  return true;
}

bool valid_event_name(const std::string& name) {
  // all_of is true for an empty range, so an empty name has to be refused separately.
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

bool event_command(AppHandle& app, const std::string& cmd, CommandCall& call) {
  if (cmd == "listen" || cmd == "unlisten" || cmd == "emit") {
    auto event = command_arg_string(call, "event");
    if (!event) {
      call.resolver.reject(event.error());
      return true;
    }
    if (!valid_event_name(*event)) {
      call.resolver.reject(error_invalid_args(call.command, "event",
                                              "event names contain only letters, digits, '-', '/', ':' and '_'"));
      return true;
    }
    if (cmd == "emit") {
      const Json& args = args_of(call);
      // A missing payload is sent as JSON null rather than refused.
      Json payload = args.contains("payload") ? args["payload"] : Json();
      app.emit(*event, payload);
      call.resolver.resolve_value(Json());
      return true;
    }
    // The page keeps its listeners; the shell delivers every event to every local page.
    auto handler = command_arg_u64(call, cmd == "listen" ? "handler" : "eventId");
    if (!handler) {
      call.resolver.reject(handler.error());
      return true;
    }
    // No listener is recorded here. A listen with handler 7 answers 7, and an unlisten with
    // eventId 7 answers null.
    call.resolver.resolve_value(cmd == "listen" ? Json(*handler) : Json());
    return true;
  }
  return false;
}

// Acts on the window named by the "label" argument, or on the calling window when that is absent
// or not a string.
bool window_command(AppHandle& app, const std::string& cmd, CommandCall& call) {
  using Op = std::optional<std::string> (Window::*)();
  static const std::pair<const char*, Op> ops[] = {
      {"show", &Window::show},         {"set_focus", &Window::set_focus}, {"maximize", &Window::maximize},
      {"unmaximize", &Window::unmaximize}, {"minimize", &Window::minimize},  {"close", &Window::close},
  };
  const Json& args = args_of(call);
  std::string label = args.contains("label") && args["label"].is_string() ? args["label"].get<std::string>()
                                                                          : call.window_label;
  auto find_window = [&]() -> std::shared_ptr<Window> {
    auto w = app.window(label);
    if (!w) call.resolver.reject(fmt::format("window not found: {}", label));
    return w;
  };
  for (auto& [name, op] : ops) {
    if (cmd != name) continue;
    // find_window has already rejected the call when it returns null, so there is nothing more to
    // answer.
    if (auto w = find_window()) {
      if (auto err = ((*w).*op)()) call.resolver.reject(*err);
      else call.resolver.resolve_value(Json());
    }
    return true;
  }
  if (cmd == "is_maximized" || cmd == "is_fullscreen") {
    if (auto w = find_window()) call.resolver.resolve_value(Json(cmd == "is_maximized" ? w->is_maximized() : w->is_fullscreen()));
    return true;
  }
  return false;
}

bool resources_command(AppHandle& app, const std::string& cmd, CommandCall& call) {
  if (cmd != "close") return false;
  auto rid = command_arg_u64(call, "rid");
  if (!rid) {
    call.resolver.reject(rid.error());
    return true;
  }
  auto table = app.state<ResourceTable>();
  // A missing table and an id the table cannot close give the page the same error.
  if (!table || !table->close(*rid)) call.resolver.reject(fmt::format("resource id {} is invalid", *rid));
  else call.resolver.resolve_value(Json());
  return true;
}

}  // namespace

// Splits the name, checks the grant, and only then looks for the owner, so an ungranted command is
// "not allowed" whether or not it exists.
void AppCore::dispatch_plugin(AppHandle& app, CommandCall& call) {
  // "plugin:<owner>|<command>"
  auto bar = call.command.find('|');
  // 7 is the length of "plugin:". This refuses a missing bar, an empty owner as in "plugin:|x" and
  // an empty command as in "plugin:app|".
  if (bar == std::string::npos || bar == 7 || bar + 1 == call.command.size()) {
    call.resolver.reject(error_command_not_found(call.command));
    return;
  }
  // For "plugin:app|version" the bar is at 10, which gives the owner "app" and the command
  // "version".
  std::string owner = call.command.substr(7, bar - 7);
  std::string cmd = call.command.substr(bar + 1);
  GrantRequest request{call.command, call.window_label, call.origin, &args_of(call)};
  if (!grant_allows(app.context(), request)) {
    call.resolver.reject(error_not_allowed(call.command));
    return;
  }
  bool handled = false;
  // The built-in owners are tested first, so a registered plugin with one of these four names gets
  // no commands.
  if (owner == "app") handled = app_command(app, cmd, call);
  else if (owner == "event") handled = event_command(app, cmd, call);
  else if (owner == "window") handled = window_command(app, cmd, call);
  else if (owner == "resources") handled = resources_command(app, cmd, call);
  else {
    for (auto& plugin : spec_.plugins) {
      if (plugin->name() == owner) {
        handled = plugin->handle_command(app, cmd, call);
        break;
      }
    }
  }
  if (!handled) call.resolver.reject(error_not_supported(call.command));
}

}  // namespace ws
