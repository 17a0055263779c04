// The toast facility on Linux: the freedesktop notification service (org.freedesktop.Notifications) on the
// session bus, over GDBus. The service broadcasts its click and close signals to every client, so the manager
// keeps the ids it was given, with the service instance that gave them, and answers only those.
#if !defined(_WIN32)

#include "toast.hpp"

#include <gio/gio.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace ws::toast {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultAction = "default";
constexpr const char* kDefaultActionLabel = "Open";

std::string take_error(GError* error) {
  if (!error) return "unknown notification error";
  g_dbus_error_strip_remote_error(error);
  std::string text = error->message ? error->message : "unknown notification error";
  g_error_free(error);
  return text;
}

struct VariantRef {
  GVariant* v = nullptr;
  ~VariantRef() {
    if (v) g_variant_unref(v);
  }
};

}  // namespace

struct NotificationManager::Impl {
  struct Raised {
    std::string owner;  // unique bus name of the service instance that showed it
    std::map<std::string, std::string> user_info;
  };

  std::string app_id;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;

  std::mutex connect_mu;  // one connection attempt at a time
  std::mutex mu;          // the connection, the callback and the shown toasts
  GDBusConnection* connection = nullptr;
  guint subscription = 0;
  ResponseCallback callback;
  std::map<std::uint32_t, Raised> raised;

  ~Impl() {
    if (loop) {
      GSource* quit = g_idle_source_new();
      g_source_set_callback(
          quit, [](gpointer l) -> gboolean { g_main_loop_quit(static_cast<GMainLoop*>(l)); return G_SOURCE_REMOVE; },
          loop, nullptr);
      g_source_attach(quit, context);
      g_source_unref(quit);
    }
    if (thread.joinable()) thread.join();
    drop_connection();
    if (loop) g_main_loop_unref(loop);
    if (context) g_main_context_unref(context);
  }

  void drop_connection() {
    if (!connection) return;
    if (subscription) g_dbus_connection_signal_unsubscribe(connection, subscription);
    g_object_unref(connection);
    connection = nullptr;
    subscription = 0;
  }

  // Runs fn on the facility's thread and waits for it. The caller must not hold `mu` (a signal handler may be
  // waiting for it there).
  void on_facility_thread(const std::function<void()>& fn) {
    struct Job {
      const std::function<void()>* fn;
      std::mutex mu;
      std::condition_variable cv;
      bool done = false;
    } job;
    job.fn = &fn;
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer p) -> gboolean {
          auto* j = static_cast<Job*>(p);
          (*j->fn)();
          std::lock_guard lock(j->mu);
          j->done = true;
          j->cv.notify_one();
          return G_SOURCE_REMOVE;
        },
        &job, nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
    std::unique_lock lock(job.mu);
    job.cv.wait(lock, [&] { return job.done; });
  }

  // A private connection, made when first needed and again after the bus went away, so the program starts and
  // carries on without a session bus or a notification service.
  Result<GDBusConnection*> bus() {
    std::lock_guard connecting(connect_mu);
    {
      std::lock_guard lock(mu);
      if (connection && !g_dbus_connection_is_closed(connection)) return connection;
      drop_connection();
      raised.clear();
    }
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) return fail(take_error(error));
    GDBusConnection* fresh = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!fresh) return fail(take_error(error));
    g_dbus_connection_set_exit_on_close(fresh, FALSE);
    // Signal handlers run in the main context that is current where they are subscribed: the facility's.
    guint id = 0;
    on_facility_thread([&] {
      id = g_dbus_connection_signal_subscribe(fresh, nullptr, kInterface, nullptr, kPath, nullptr,
                                              G_DBUS_SIGNAL_FLAGS_NONE, &Impl::on_signal, this, nullptr);
    });
    std::lock_guard lock(mu);
    connection = fresh;
    subscription = id;
    return connection;
  }

  static Result<GVariant*> call(GDBusConnection* c, const char* destination, const char* path,
                                 const char* iface, const char* method, GVariant* args, const char* reply_type) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(c, destination, path, iface, method, args,
                                                  G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                  &error);
    if (!reply) return fail(take_error(error));
    return reply;
  }

  // The service's capabilities; calling it also starts a service that is bus-activated.
  Result<std::vector<std::string>> capabilities() {
    auto c = bus();
    if (!c) return fail(c.error());
    auto r = call(*c, kService, kPath, kInterface, "GetCapabilities", nullptr, "(as)");
    if (!r) return fail(r.error());
    VariantRef reply{*r};
    std::vector<std::string> caps;
    GVariantIter* iter = nullptr;
    g_variant_get(reply.v, "(as)", &iter);
    const gchar* cap = nullptr;
    while (g_variant_iter_next(iter, "&s", &cap)) caps.emplace_back(cap);
    g_variant_iter_free(iter);
    return caps;
  }

  static void on_signal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
                        GVariant* params, gpointer user) {
    auto* self = static_cast<Impl*>(user);
    Response response;
    std::uint32_t id = 0;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
      const gchar* key = nullptr;
      g_variant_get(params, "(u&s)", &id, &key);
      if (g_strcmp0(key, kDefaultAction) == 0) response.action = {ActionKind::Default, {}};
      else response.action = {ActionKind::Other, key ? key : ""};
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
      std::uint32_t reason = 0;
      g_variant_get(params, "(uu)", &id, &reason);
      // Expired, dismissed or closed: the toast is gone without a click.
      response.action = {ActionKind::Dismiss, {}};
    } else {
      return;
    }
    ResponseCallback callback;
    {
      std::lock_guard lock(self->mu);
      auto it = self->raised.find(id);
      // Only a toast this manager showed, reported by the service instance that showed it.
      if (it == self->raised.end() || !sender || it->second.owner != sender) return;
      response.user_info = std::move(it->second.user_info);
      self->raised.erase(it);
      callback = self->callback;
    }
    response.id = std::to_string(id);
    if (callback) callback(response);
  }
};

NotificationManager::NotificationManager(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NotificationManager::~NotificationManager() = default;

Result<std::shared_ptr<NotificationManager>> NotificationManager::start(const std::string& app_id) {
  auto impl = std::make_unique<Impl>();
  impl->app_id = app_id;
  impl->context = g_main_context_new();
  impl->loop = g_main_loop_new(impl->context, FALSE);
  impl->thread = std::thread([context = impl->context, loop = impl->loop] {
    g_main_context_push_thread_default(context);
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(context);
  });
  // Connect now when a bus is there, so clicks are heard from the start; a missing bus is retried later.
  (void)impl->bus();
  return std::shared_ptr<NotificationManager>(new NotificationManager(std::move(impl)));
}

std::optional<std::string> NotificationManager::register_callback(ResponseCallback callback,
                                                                  std::vector<std::string> /*categories*/) {
  std::lock_guard lock(impl_->mu);
  impl_->callback = std::move(callback);
  return std::nullopt;
}

// The freedesktop service has no permission of its own: a service that answers may be used.
Result<bool> NotificationManager::permission_state() {
  auto caps = impl_->capabilities();
  if (!caps) return fail(caps.error());
  return true;
}

Result<bool> NotificationManager::request_permission() { return permission_state(); }

std::optional<std::string> NotificationManager::show(const NotificationRequest& request) {
  auto caps = impl_->capabilities();
  if (!caps) return caps.error();
  bool markup = false;
  for (const auto& cap : *caps) markup = markup || cap == "body-markup";

  auto c = impl_->bus();
  if (!c) return c.error();
  GDBusConnection* connection = *c;

  // Address the instance by its unique name, so the id it answers with is known to be its own.
  auto owner_reply = Impl::call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetNameOwner", g_variant_new("(s)", kService), "(s)");
  if (!owner_reply) return owner_reply.error();
  std::string owner;
  {
    VariantRef reply{*owner_reply};
    const gchar* name = nullptr;
    g_variant_get(reply.v, "(&s)", &name);
    owner = name ? name : "";
  }

  // A service that reads markup would take "<" and "&" in the page's text as markup.
  std::string body = request.body;
  if (markup) {
    gchar* escaped = g_markup_escape_text(request.body.c_str(), static_cast<gssize>(request.body.size()));
    body = escaped;
    g_free(escaped);
  }

  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", kDefaultActionLabel);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!impl_->app_id.empty())
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(impl_->app_id.c_str()));
  GVariant* args = g_variant_new("(susssasa{sv}i)", request.subtitle.c_str(), 0u, "", request.title.c_str(),
                                 body.c_str(), &actions, &hints, -1);

  // Held across the call so that a click signal for the new id waits until the id is recorded.
  std::lock_guard lock(impl_->mu);
  auto notify = Impl::call(connection, owner.c_str(), kPath, kInterface, "Notify", args, "(u)");
  if (!notify) return notify.error();
  VariantRef reply{*notify};
  std::uint32_t id = 0;
  g_variant_get(reply.v, "(u)", &id);
  impl_->raised[id] = Impl::Raised{owner, request.user_info};
  return std::nullopt;
}

}  // namespace ws::toast

#endif  // !_WIN32
