// The GTK backend: event loop, the windows of the context, thread pools and the app handle.
#include "backend.hpp"

#include "window_shell/log.hpp"

#include <asio/post.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <limits>
#include <random>
#include <thread>

namespace ws::gtk {

// Declared extern because a const at namespace scope would otherwise be private to this source
// file. The text holds placeholders, which create_window fills in on a copy.
extern const std::string_view kBridgeScript;

namespace {
// Set at the start of run_app, before a plugin can run; on_main_thread compares against it and
// means nothing earlier.
std::thread::id g_main_thread;

// Four 32-bit draws, each padded to eight hex digits, always give 32 characters; a draw of 255
// adds "000000ff". The same value goes to the channel server and into the bridge script, so it is
// made once per application object.
std::string random_token() {
  std::random_device rd;
  std::string out;
  for (int i = 0; i < 4; ++i) out += fmt::format("{:08x}", rd());
  return out;
}

// Runs the posted function once. It does not delete it: GLib calls free_posted when the source
// goes away, which also covers a source that is dropped without having run.
gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}
void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Every `token` in `text` replaced with `value`.
void fill(std::string& text, std::string_view token, const std::string& value) {
  // The search resumes after the inserted value, so a value that contains the token itself cannot
  // make the loop endless.
  for (auto pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos + value.size()))
    text.replace(pos, token.size(), value);
}

// The start page is the origin's root: the web client's router sees "/" and runs its index route, where
// "/index.html" would be no route at all. The asset server answers "/" with "index.html".
std::string start_url(const AppContext& ctx, const WindowConfig& config) {
  // A development URL replaces the whole address, so config.url is not consulted then.
  if (ctx.dev_url) return *ctx.dev_url;
  std::string path = config.url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  // Leading slashes are gone by now, so "/index.html" and "index.html" both become the root, while
  // "/settings" ends up as the origin followed by "/settings".
  if (path == "index.html") path.clear();
  return fmt::format("{}/{}", ctx.names.local_origin(), path);
}
}  // namespace

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

// ---- windows ----

BackendWindow::BackendWindow(GtkApp* app, std::string label, GtkWindow* window, GtkBox* box, WebKitWebView* view)
    : app_(app), label_(std::move(label)), window_(window), box_(box), view_(view) {}

// on_destroyed may have dropped the channels already, so drop_channels has to bear being called
// again.
BackendWindow::~BackendWindow() { drop_channels(); }

// The guard for every operation on the native window: the object stays in the application's map
// after GTK destroys the window, and callers may still hold a pointer to it. They get this message
// instead of a call on a null widget.
std::optional<std::string> BackendWindow::gone() const {
  if (!window_) return fmt::format("window {} is closed", label_);
  return std::nullopt;
}

// Gives each simple operation the same closed-window check and success result. BODY may hold
// several statements separated by semicolons, but a comma outside parentheses would be taken as
// another macro argument.
#define WS_WINDOW_OP(NAME, BODY)                 \
  std::optional<std::string> BackendWindow::NAME { \
    if (auto e = gone()) return e;               \
    BODY;                                        \
    return std::nullopt;                         \
  }

WS_WINDOW_OP(show(), gtk_widget_show(GTK_WIDGET(window_)))
WS_WINDOW_OP(hide(), gtk_widget_hide(GTK_WIDGET(window_)))
WS_WINDOW_OP(set_focus(), gtk_window_present_with_time(window_, GDK_CURRENT_TIME); gtk_widget_grab_focus(GTK_WIDGET(view_)))
WS_WINDOW_OP(unminimize(), gtk_window_deiconify(window_))
WS_WINDOW_OP(minimize(), gtk_window_iconify(window_))
WS_WINDOW_OP(maximize(), gtk_window_maximize(window_))
WS_WINDOW_OP(unmaximize(), gtk_window_unmaximize(window_))
WS_WINDOW_OP(close(), gtk_window_close(window_))
WS_WINDOW_OP(set_fullscreen(bool on), on ? gtk_window_fullscreen(window_) : gtk_window_unfullscreen(window_))
WS_WINDOW_OP(set_zoom(double factor), webkit_web_view_set_zoom_level(view_, factor))
WS_WINDOW_OP(navigate(const std::string& url), webkit_web_view_load_uri(view_, url.c_str()))

std::optional<std::string> BackendWindow::set_position(int x, int y) {
  if (auto e = gone()) return e;
  // Callers use device pixels and GTK takes logical ones, so at scale 2 a requested x of 300 is
  // passed on as 150. The division is on integers: 301 also gives 150, and position() then reports
  // 300.
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  gtk_window_move(window_, x / scale, y / scale);
  return std::nullopt;
}

std::optional<std::string> BackendWindow::set_size(unsigned width, unsigned height) {
  if (auto e = gone()) return e;
  if (width == 0 || height == 0) return std::string("a window size must not be zero");
  // The sizes arrive unsigned and are cast to int below, so anything above INT_MAX is refused
  // before it could turn negative.
  constexpr unsigned kMaxSide = std::numeric_limits<int>::max();
  if (width > kMaxSide || height > kMaxSide) return std::string("a window size must fit the display");
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  gtk_window_resize(window_, static_cast<int>(width) / scale, static_cast<int>(height) / scale);
  return std::nullopt;
}

bool BackendWindow::is_maximized() const { return window_ && gtk_window_is_maximized(window_); }
// This and fullscreen come from the last window-state event kept by on_state, so they follow what
// the window system reported and not what was merely requested.
bool BackendWindow::is_minimized() const { return window_ && (state_ & GDK_WINDOW_STATE_ICONIFIED); }
bool BackendWindow::is_fullscreen() const { return window_ && (state_ & GDK_WINDOW_STATE_FULLSCREEN); }
bool BackendWindow::is_visible() const { return window_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

// The inverse of set_position: logical coordinates times the scale. A closed window gives 0,0,
// which cannot be told from a window really at the origin.
std::pair<int, int> BackendWindow::position() const {
  if (!window_) return {0, 0};
  int x = 0, y = 0, scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  gtk_window_get_position(window_, &x, &y);
  return {x * scale, y * scale};
}

// In device pixels like set_size. A closed window reports 0 by 0, which the window-state facility
// treats as nothing worth recording.
std::pair<unsigned, unsigned> BackendWindow::size() const {
  if (!window_) return {0, 0};
  int w = 0, h = 0, scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  gtk_window_get_size(window_, &w, &h);
  return {static_cast<unsigned>(w * scale), static_cast<unsigned>(h * scale)};
}

// GTK sends one configure event for moves and resizes alike, so the change is found by comparing
// with the last values. Dragging the title bar gives "moved", dragging the left edge gives both
// events, and a repeat with equal numbers gives none. The values are stored before the plugins are
// called, so a nested event compares with the new ones.
void BackendWindow::on_configure(int x, int y, int w, int h) {
  bool moved = x != last_x_ || y != last_y_, resized = w != last_w_ || h != last_h_;
  last_x_ = x, last_y_ = y, last_w_ = w, last_h_ = h;
  if (moved) app_->plugins_window_event(*this, "moved");
  if (resized) app_->plugins_window_event(*this, "resized");
}

void BackendWindow::on_state(GdkWindowState state) {
  // Plugins hear of real changes only, although GTK may report the same state more than once.
  if (state == state_) return;
  state_ = state;
  app_->plugins_window_event(*this, "state-changed");
}

// The order matters: the channels are closed first, then the pointers are cleared, and only then
// is the application told, because window_destroyed counts the windows still alive and must no
// longer count this one.
void BackendWindow::on_destroyed() {
  drop_channels();
  window_ = nullptr;
  box_ = nullptr;
  view_ = nullptr;
  app_->window_destroyed(label_);
}

// ---- native handles ----

GtkWindow* native_window(Window& window) {
  // The checked cast gives null for a Window of another implementation, so callers have to test
  // the result.
  auto* w = dynamic_cast<BackendWindow*>(&window);
  return w ? w->gtk_window() : nullptr;
}
GtkBox* window_layout(Window& window) {
  auto* w = dynamic_cast<BackendWindow*>(&window);
  return w ? w->layout() : nullptr;
}
WebKitWebView* web_view(Window& window) {
  auto* w = dynamic_cast<BackendWindow*>(&window);
  return w ? w->view() : nullptr;
}
WebKitWebContext* web_context(AppHandle& app) {
  auto* a = dynamic_cast<GtkApp*>(&app);
  return a ? a->web_context() : nullptr;
}

// ---- app ----

GtkApp::GtkApp(AppSpec spec, AppContext context, RunOptions options)
    : core_(std::move(spec), std::move(context)),
      options_(options),
      async_pool_(4),
      blocking_pool_(4),
      token_(random_token()) {}

// Both pools are told to stop before either is joined, so tasks not yet begun are discarded and
// join waits only for those already running. Work that must not be lost has to be finished before
// this point, as on_exit does for plugins.
GtkApp::~GtkApp() {
  for (auto& [label, w] : windows_) w->drop_channels();  // wakes senders waiting on the page
  async_pool_.stop();
  blocking_pool_.stop();
  async_pool_.join();
  blocking_pool_.join();
}

// Started on first use and kept. A failed start is logged and returns null without being
// remembered, so the next call tries again. There is no lock here, so calls must not overlap.
ChannelServer* GtkApp::channel_server() {
  if (!channel_server_) {
    const auto& names = context().names;
    auto server = std::make_unique<ChannelServer>(token_, names.local_origin(),
                                                  ChannelServer::Protocols{names.channel_protocol, names.token_protocol_prefix});
    if (auto error = server->start()) {
      WS_LOG(Error, "ws::gtk", "{}", *error);
      return nullptr;
    }
    channel_server_ = std::move(server);
  }
  return channel_server_.get();
}

std::shared_ptr<Window> GtkApp::window(std::string_view label) {
  auto it = windows_.find(label);
  // Destroyed windows stay in the map, so being found is not enough; callers get null for them
  // just as for an unknown label.
  if (it == windows_.end() || it->second->destroyed()) return nullptr;
  return it->second;
}

std::shared_ptr<BackendWindow> GtkApp::window_of_view(WebKitWebView* view) {
  for (auto& [label, w] : windows_)
    if (w->view() == view) return w;
  return nullptr;
}

// Always queued, from the main thread too: the caller's own state (locks held, a half-done signal handler) is never
// re-entered, and work runs in the order it was posted.
void GtkApp::run_on_main(std::function<void()> fn) {
  // GLib allows this from any thread and takes over the heap copy, released through free_posted.
  // The default priority puts posted work ahead of ordinary idle handlers, so steady drawing does
  // not starve it.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)), free_posted);
}

namespace {
// A task that throws ends itself, not the pool's thread (and so not the program); its call, if any, is answered
// by its dropped resolver.
std::function<void()> guarded(std::function<void()> task) {
  return [task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& e) {
      WS_LOG(Error, "ws::gtk", "a background task failed: {}", e.what());
    }
  };
}
}  // namespace

// The two pools are separate so that tasks waiting on the disk use up only the blocking pool's
// four threads and leave this one free.
void GtkApp::spawn_async(std::function<void()> task) { asio::post(async_pool_, guarded(std::move(task))); }
void GtkApp::spawn_blocking(std::function<void()> task) { asio::post(blocking_pool_, guarded(std::move(task))); }

void GtkApp::exit(int code) {
  // On the main thread at once: a plugin ending the program while it starts must stop the display from opening.
  if (on_main_thread()) {
    quit(code);
    return;
  }
  // The queued call holds only a weak reference, so a pending exit neither keeps the application
  // alive nor runs on a destroyed one.
  auto self = weak_from_this();
  run_on_main([self, code] {
    if (auto app = self.lock()) app->quit(code);
  });
}

// May be called repeatedly: the last code wins, but the loop is told to stop once. After quit(0)
// and then quit(3), run returns 3. Before the loop exists there is nothing to stop, and run
// notices the flag instead.
void GtkApp::quit(int code) {
  exit_code_ = code;
  if (quitting_) return;
  quitting_ = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

void GtkApp::dispatch_menu_event(const std::string& item_id) { core_.menu_event(*this, item_id); }

// Callable from any thread: the payload is serialised here and delivered later on the main thread.
// The result says that delivery was queued, not that a page received the event.
bool GtkApp::emit(std::string_view event, const Json& payload) {
  std::string name(event), text = payload.dump();
  auto self = weak_from_this();
  // Only the bridge object's name becomes part of the script. Event and payload travel as the
  // arguments e and p, so quotes in them need no escaping; the payload arrives as JSON text.
  const std::string deliver = fmt::format("if (window.{0}) window.{0}.__event(e, p);", context().names.bridge_object);
  run_on_main([self, name, text, deliver] {
    auto app = self.lock();
    if (!app) return;
    for (auto& [label, w] : app->windows_) {
      // Judged at delivery time by the page's current address, so a window that has moved to a
      // foreign site gets no events. A view without an address counts as an empty origin.
      if (w->destroyed() || !is_app_origin(app->context(), origin_of(webkit_web_view_get_uri(w->view()) ?: "")))
        continue;
      GVariantDict dict;
      g_variant_dict_init(&dict, nullptr);
      g_variant_dict_insert(&dict, "e", "s", name.c_str());
      g_variant_dict_insert(&dict, "p", "s", text.c_str());
      webkit_web_view_call_async_javascript_function(
          w->view(), deliver.c_str(), -1, g_variant_dict_end(&dict),
          nullptr, nullptr, nullptr, nullptr, nullptr);
    }
  });
  return true;
}

// Calls the plugins one after another on the current thread, so a slow handler holds up the window
// event that caused it.
void GtkApp::plugins_window_event(Window& window, std::string_view event) {
  for (auto& plugin : core_.plugins()) plugin->on_window_event(*this, window, event);
}

// Ends the program once the last window is gone, passing on the exit code already set. The entry
// is deliberately not erased here: run destroys windows while iterating over the same map, and
// this is reached from within that loop.
void GtkApp::window_destroyed(const std::string& label) {
  bool any = false;
  for (auto& [l, w] : windows_) any = any || !w->destroyed();
  if (!any) quit(exit_code_);
}

namespace {

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<BackendWindow*>(data);
  // Plugins see the window while it still has its geometry.
  auto* app = static_cast<GtkApp*>(g_object_get_data(G_OBJECT(w->gtk_window()), "ws-app"));
  if (app) app->plugins_window_event(*w, "close-requested");
  // FALSE lets GTK go on with its default, which destroys the window; TRUE would keep it open.
  return FALSE;
}

// Asks GTK for position and size instead of using the event's fields, because BackendWindow reads
// its geometry through the same calls and the two have to agree. FALSE lets GTK handle the event
// as well.
gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* w = static_cast<BackendWindow*>(data);
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  w->on_configure(x, y, width, height);
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<BackendWindow*>(data)->on_state(event->new_window_state);
  return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) { static_cast<BackendWindow*>(data)->on_destroyed(); }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Channels belong to the page that opened them, so they end as soon as the view starts loading
  // another one, a reload included.
  if (event == WEBKIT_LOAD_STARTED) static_cast<BackendWindow*>(data)->drop_channels();
}

// A dead web process can receive nothing more, so senders are released here and do not wait for a
// new load.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<BackendWindow*>(data)->drop_channels();
}

// The page (or an automation session) asked to close the view.
void on_view_close(WebKitWebView*, gpointer data) {
  auto* w = static_cast<BackendWindow*>(data);
  // Destroys the window directly, which does not emit delete-event, so plugins get no
  // "close-requested" on this path.
  if (!w->destroyed()) gtk_widget_destroy(GTK_WIDGET(w->gtk_window()));
}

void on_scheme(WebKitURISchemeRequest* request, gpointer data) { handle_scheme_request(*static_cast<GtkApp*>(data), request); }

// Hands the automation session the existing "main" view instead of creating one. Without such a
// window it returns null and the session gets no view.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<GtkApp*>(data);
  auto w = app->window("main");
  return w ? web_view(*w) : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<GtkApp*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->context().product_name.c_str());
  const auto& p = app->context().package;
  webkit_application_info_set_version(info, p.major, p.minor, p.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), app);
}

std::string app_dir(const gchar* base, const std::string& identifier) {
  // GLib allocates the joined path, so it is copied into a std::string and freed here.
  gchar* p = g_build_filename(base, identifier.c_str(), nullptr);
  std::string out(p);
  g_free(p);
  return out;
}

}  // namespace

// Opens the display and prepares the web context that each view is created with. False means there
// is no display. The scheme has to be registered here, before a view tries to load a page from it.
bool GtkApp::start_loop() {
  if (!gtk_init_check(nullptr, nullptr)) return false;
  const auto& names = context().names;
  // An empty identifier falls back to the scheme name, so the storage does not land directly in
  // the user's shared data and cache folders.
  const auto& id = context().identifier.empty() ? names.scheme : context().identifier;
  // Persistent storage (local storage, IndexedDB, cookies) under the app's own data and cache folders.
  std::string data = app_dir(g_get_user_data_dir(), id), cache = app_dir(g_get_user_cache_dir(), id);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(web_context_, names.scheme.c_str(), on_scheme, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  // Marked secure so that WebKit treats these pages like https ones, and open to CORS so that
  // requests from another origin are decided by the response headers.
  webkit_security_manager_register_uri_scheme_as_secure(security, names.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, names.scheme.c_str());
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return true;
}

// Builds the window, injects the scripts, connects the signals and begins loading. The box and the
// view are shown here but the window itself is not, so plugins can place it before it appears and
// a later show() is enough to reveal everything.
std::shared_ptr<BackendWindow> GtkApp::create_window(const WindowConfig& config) {
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(win), static_cast<int>(config.width), static_cast<int>(config.height));
  gtk_window_set_resizable(GTK_WINDOW(win), config.resizable);
  const auto& icon = context().window_icon;
  const unsigned side = context().window_icon_size;
  // Four bytes per pixel: a side of 32 needs exactly 4096 bytes. With any other length the icon is
  // skipped, since GdkPixbuf would read past the data. The cast makes the product 64 bits wide on
  // 64-bit systems.
  if (side && icon.size() == static_cast<std::size_t>(side) * side * 4) {
    // The pixels are constant data of the program: referenced, not copied.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(side),
                                                 static_cast<int>(side), static_cast<int>(side * 4), nullptr, nullptr);
    gtk_window_set_icon(GTK_WINDOW(win), pixbuf);
    g_object_unref(pixbuf);
  }
  if (config.min_width || config.min_height) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(config.min_width);
    geometry.min_height = static_cast<int>(config.min_height);
    gtk_window_set_geometry_hints(GTK_WINDOW(win), nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(win), box);

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // Development builds also trust the development server's pages.
  std::string dev_pattern = context().dev_url ? origin_of(*context().dev_url) + "/*" : std::string();
  const auto& names = context().names;
  const std::string local_pattern = names.local_origin() + "/*";
  // WebKit reads this list up to the first null, so without a development pattern the second slot
  // simply ends it early.
  const gchar* const local_only[] = {local_pattern.c_str(), dev_pattern.empty() ? nullptr : dev_pattern.c_str(), nullptr};
  std::string bridge(kBridgeScript);
  fill(bridge, "__WS_BRIDGE__", names.bridge_object);
  fill(bridge, "__WS_IPC_ORIGIN__", names.ipc_origin());
  fill(bridge, "__WS_CHANNEL_PROTOCOL__", names.channel_protocol);
  fill(bridge, "__WS_TOKEN_PROTOCOL_PREFIX__", names.token_protocol_prefix);
  // Has to be the token given to ChannelServer, or the page could not identify itself there.
  fill(bridge, "__TOKEN__", token_);
  // Top frame only, local origin only: sandboxed frames and remote pages get no bridge.
  auto add_script = [&](const std::string& source) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, local_only, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
  };
  // Added first because WebKit runs scripts in the order they were added, so the plugins' own
  // scripts can rely on the bridge being there.
  add_script(bridge);
  for (auto& plugin : core_.plugins())
    for (auto& source : plugin->init_scripts(context())) add_script(source);

  WebKitSettings* settings = webkit_settings_new();
  if (!names.console_env.empty() && g_getenv(names.console_env.c_str()))
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, options_.automation);
  // The web context, the content manager and the automation flag can be set only during
  // construction, hence g_object_new with properties. The flag comes from the same option that
  // start_loop uses to allow automation.
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                            ucm, "settings", settings, "is-controlled-by-automation",
                                            options_.automation ? TRUE : FALSE, nullptr));
  // The view holds its own references to both objects, so the ones from creation are given up.
  g_object_unref(settings);
  g_object_unref(ucm);
  gtk_box_pack_end(GTK_BOX(box), view, TRUE, TRUE, 0);
  gtk_widget_show(view);
  gtk_widget_show(box);

  // The handlers below get a bare pointer to this object, and the map entry is what keeps it alive
  // while the GTK window can still signal. Labels must therefore be distinct, because assigning to
  // a used label releases the earlier object.
  auto w = std::make_shared<BackendWindow>(this, config.label, GTK_WINDOW(win), GTK_BOX(box), WEBKIT_WEB_VIEW(view));
  g_object_set_data(G_OBJECT(win), "ws-app", this);
  g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), w.get());
  g_signal_connect(win, "configure-event", G_CALLBACK(on_configure_event), w.get());
  g_signal_connect(win, "window-state-event", G_CALLBACK(on_window_state), w.get());
  g_signal_connect(win, "destroy", G_CALLBACK(on_destroy), w.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), w.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), w.get());
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), w.get());
  windows_[config.label] = w;

  // Comes last so that the load signals are already connected and window_of_view can find the view
  // once the page makes requests.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), start_url(context(), config).c_str());
  return w;
}

// Plugins see each window once it is registered and before the next one is built. The setup hook
// runs after all windows exist; if it fails, the loop is stopped with code 1.
void GtkApp::create_windows() {
  for (const auto& config : context().windows) {
    auto w = create_window(config);
    for (auto& plugin : core_.plugins()) plugin->on_window_created(*this, *w);
  }
  if (auto err = core_.run_setup(*this)) {
    std::fprintf(stderr, "Failed to setup app: %s\n", err->c_str());
    quit(1);
  }
}

int GtkApp::run() {
  if (quitting_) return exit_code_;  // a plugin ended the program while starting: no display is opened
  if (!start_loop()) {
    std::fprintf(stderr, "error while running application: cannot open the display\n");
    return 1;
  }
  // The idle callback gets a heap-allocated weak pointer, deleted by its destroy notify. Its high
  // priority puts it ahead of work that plugins posted while starting, so that work finds the
  // windows in place.
  auto self = weak_from_this();
  // The windows are created once the loop runs, then the setup hook.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* weak = static_cast<std::weak_ptr<GtkApp>*>(data);
        if (auto app = weak->lock()) app->create_windows();
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<GtkApp>(self), [](gpointer d) { delete static_cast<std::weak_ptr<GtkApp>*>(d); });
  if (!quitting_) gtk_main();
  // Plugins go first, while the windows still exist and can report their final geometry; the
  // window-state plugin saves it here. Only then are channels dropped and the remaining windows
  // destroyed.
  for (auto& plugin : core_.plugins()) plugin->on_exit(*this);
  for (auto& [label, w] : windows_) {
    w->drop_channels();
    if (!w->destroyed()) gtk_widget_destroy(GTK_WIDGET(w->gtk_window()));
  }
  return exit_code_;
}

int run_app(AppSpec spec, AppContext context, RunOptions options) {
  // Recorded before the plugins start, because one of them may call exit, which checks the thread
  // to decide whether to act at once.
  g_main_thread = std::this_thread::get_id();
  // Has to be owned by a shared_ptr: exit, emit and run use weak_from_this, which would otherwise
  // give an empty pointer and turn their queued work into nothing.
  auto app = std::make_shared<GtkApp>(std::move(spec), std::move(context), options);
  // Plugins start before the display is opened, so a second launch can hand over and leave without one.
  if (auto err = app->core().build(*app)) {
    std::fprintf(stderr, "error while building application: %s\n", err->c_str());
    return 1;
  }
  return app->run();
}

}  // namespace ws::gtk
