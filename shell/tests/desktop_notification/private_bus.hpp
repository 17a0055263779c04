/*
 * Runs a dbus-daemon as a child process and points DBUS_SESSION_BUS_ADDRESS at it, so code under
 * test that opens the session bus lands there. The constructor starts the daemon and connects;
 * start_service adds the mock, which must be running before notify_calls or service_emits is used.
 * The environment variable is process-wide, so an object must exist before the code under test
 * connects. Destruction stops the mock, closes the connection, ends the daemon and restores the
 * variable.
 */
#pragma once
// A private session bus for one test, optionally with the mock freedesktop notification service
// (python3-dbusmock's notification_daemon template). The test's own connection inspects the mock's recorded
// calls and makes it emit the click and close signals.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace notification_test {

// One recorded Notify call. desktop_entry is empty when the hint was not sent, which differs from
// a hint with empty text.
struct RecordedNotify {
  std::string app_name, summary, body;
  std::vector<std::string> actions;
  std::optional<std::string> desktop_entry;
};

class PrivateBus {
 public:
  PrivateBus() {
    GError* error = nullptr;
    // --nofork keeps the daemon as our direct child, so that force_exit reaches it.
    // --print-address=1 writes the address to standard output, which is the pipe read below.
    const gchar* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    daemon_ = g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
    if (!daemon_) throw std::runtime_error(error->message);
    GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
    // Blocks until the daemon has printed its address, so no separate wait for start-up is needed.
    gchar* line = g_data_input_stream_read_line(out, nullptr, nullptr, &error);
    g_object_unref(out);
    if (!line) throw std::runtime_error("dbus-daemon printed no address");
    address_ = line;
    g_free(line);
    // Saved before the overwrite. An unset variable stays nullopt, which makes the destructor
    // unset it again instead of leaving an empty value.
    if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_address_ = old;
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    // A connection of our own, not the shared one that GLib hands out, so its unique name differs
    // from that of the code under test. The second flag makes it register with the bus, which
    // method calls through the daemon need.
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) throw std::runtime_error(error->message);
  }

  ~PrivateBus() {
    // The order matters: the mock goes first, then our connection is closed while its daemon still
    // runs, and the daemon goes last.
    stop_service();
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    if (daemon_) {
      g_subprocess_force_exit(daemon_);
      g_subprocess_wait(daemon_, nullptr, nullptr);
      g_object_unref(daemon_);
    }
    if (saved_address_) setenv("DBUS_SESSION_BUS_ADDRESS", saved_address_->c_str(), 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // Starts the mock service; `capabilities` replaces its default capability list (space-separated).
  void start_service(const std::optional<std::string>& capabilities = std::nullopt) {
    std::vector<const gchar*> argv = {"/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon"};
    // Declared outside the branch because argv keeps only a pointer into it, which must stay valid
    // until the spawn. For "body actions" the text becomes {"capabilities": "body actions"}.
    std::string params;
    if (capabilities) {
      params = "{\"capabilities\": \"" + *capabilities + "\"}";
      argv.push_back("-p");
      argv.push_back(params.c_str());
    }
    argv.push_back(nullptr);
    GError* error = nullptr;
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE);
    g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
    service_ = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    if (!service_) throw std::runtime_error(error->message);
    // Spawning returns before the mock has claimed its bus name, and a toast sent in that gap
    // would find no service. Polling for the owner closes the gap, with an exception after 15
    // seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!service_owner()) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("mock notification service did not start");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Does nothing when no mock is running, so a test may stop it early and the destructor may call
  // this again. Waiting after the kill reaps the child, and the reset pointer allows another
  // start.
  void stop_service() {
    if (!service_) return;
    g_subprocess_force_exit(service_);
    g_subprocess_wait(service_, nullptr, nullptr);
    g_object_unref(service_);
    service_ = nullptr;
  }

  std::optional<std::string> service_owner() {
    GVariant* r = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "GetNameOwner",
                                              g_variant_new("(s)", "org.freedesktop.Notifications"),
                                              G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!r) return std::nullopt;
    // "&s" borrows the text from the reply, so it is copied into a string before the reply is
    // released.
    const gchar* name = nullptr;
    g_variant_get(r, "(&s)", &name);
    std::string out = name;
    g_variant_unref(r);
    return out;
  }

  // Reads the mock's record: an array of entries, each a timestamp and the call's arguments
  // wrapped as variants. If the query fails, mock_call has already marked the test as failed and
  // the list is empty.
  std::vector<RecordedNotify> notify_calls() {
    std::vector<RecordedNotify> out;
    GVariant* r = mock_call("GetMethodCalls", g_variant_new("(s)", "Notify"), "(a(tav))");
    if (!r) return out;
    GVariantIter* calls = nullptr;
    g_variant_get(r, "(a(tav))", &calls);
    guint64 stamp;
    GVariantIter* args = nullptr;
    while (g_variant_iter_next(calls, "(tav)", &stamp, &args)) {
      std::vector<GVariant*> values;
      GVariant* v;
      while (g_variant_iter_next(args, "v", &v)) values.push_back(v);
      RecordedNotify n;
      // Notify takes eight arguments: 0 is the app name, 3 the summary, 4 the body, 5 the actions
      // and 6 the hints. A call of any other length stays in the result as a blank entry, so the
      // call count remains right.
      if (values.size() == 8) {
        n.app_name = g_variant_get_string(values[0], nullptr);
        n.summary = g_variant_get_string(values[3], nullptr);
        n.body = g_variant_get_string(values[4], nullptr);
        gsize count = 0;
        // Only the array belongs to us; its strings live inside the variant. They are therefore
        // copied first, and g_free releases just the array.
        const gchar** acts = g_variant_get_strv(values[5], &count);
        for (gsize i = 0; i < count; ++i) n.actions.emplace_back(acts[i]);
        g_free(acts);
        const gchar* entry = nullptr;
        if (g_variant_lookup(values[6], "desktop-entry", "&s", &entry)) n.desktop_entry = entry;
      }
      // The iterator handed out a reference for each value. They are dropped only now, since the
      // borrowed strings above pointed into them.
      for (auto* x : values) g_variant_unref(x);
      g_variant_iter_free(args);
      out.push_back(std::move(n));
    }
    g_variant_iter_free(calls);
    g_variant_unref(r);
    return out;
  }

  // The service itself emits the signal, as a real one does on a click or a close.
  void service_emits(const char* signal, GVariant* args) {
    // EmitSignal wants the arguments as separate variants plus a signature without the outer
    // brackets, so the tuple is taken apart here.
    GVariantBuilder av;
    g_variant_builder_init(&av, G_VARIANT_TYPE("av"));
    const gchar* signature = g_variant_get_type_string(args);
    std::string sig(signature + 1, std::strlen(signature) - 2);  // "(us)" -> "us"
    for (gsize i = 0; i < g_variant_n_children(args); ++i)
      g_variant_builder_add(&av, "v", g_variant_get_child_value(args, i));
    // Takes over the floating tuple and releases it; the signature text was copied out of it
    // above.
    g_variant_unref(g_variant_ref_sink(args));
    GVariant* r = mock_call("EmitSignal",
                            g_variant_new("(sssav)", "org.freedesktop.Notifications", signal, sig.c_str(), &av), "()");
    ASSERT_NE(r, nullptr) << "EmitSignal failed";
    g_variant_unref(r);
  }

  // Another client on the bus sends the same signal: it must not count as the service's.
  void impostor_emits(const char* signal, GVariant* args) {
    // The null destination broadcasts the signal, and it leaves from the test's own connection, so
    // path, interface and name match while the sender does not.
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", signal, args, nullptr);
    // Sends the queued signal now, so that it is on its way before the test goes on.
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  // Calls the mock's control interface and checks the reply against the given type. A failure is
  // recorded against the test and returned as null, so callers must check before unpacking. The
  // caller releases a non-null reply.
  GVariant* mock_call(const char* method, GVariant* args, const char* reply) {
    GError* error = nullptr;
    GVariant* r = g_dbus_connection_call_sync(connection_, "org.freedesktop.Notifications",
                                              "/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock", method,
                                              args, G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!r) {
      ADD_FAILURE() << method << ": " << error->message;
      g_error_free(error);
    }
    return r;
  }

  GSubprocess* daemon_ = nullptr;
  GSubprocess* service_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  std::string address_;
  std::optional<std::string> saved_address_;
};

}  // namespace notification_test
