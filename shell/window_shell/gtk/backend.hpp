#pragma once
// Internals of the GTK backend shared by its translation units. Main thread unless said otherwise.
#include "channel_server.hpp"
#include "window_shell/core.hpp"
#include "window_shell/gtk.hpp"
#include "window_shell/gtk_app.hpp"

#include <asio/thread_pool.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ws::gtk {

class GtkApp;

class BackendWindow final : public Window {
 public:
  BackendWindow(GtkApp* app, std::string label, GtkWindow* window, GtkBox* box, WebKitWebView* view);
  ~BackendWindow() override;
  std::string label() const override { return label_; }
  std::optional<std::string> show() override;
  std::optional<std::string> hide() override;
  std::optional<std::string> set_focus() override;
  std::optional<std::string> unminimize() override;
  std::optional<std::string> minimize() override;
  std::optional<std::string> maximize() override;
  std::optional<std::string> unmaximize() override;
  std::optional<std::string> close() override;
  bool is_maximized() const override;
  bool is_minimized() const override;
  bool is_fullscreen() const override;
  bool is_visible() const override;
  std::optional<std::string> set_fullscreen(bool on) override;
  std::optional<std::string> set_position(int x, int y) override;
  std::optional<std::string> set_size(unsigned width, unsigned height) override;
  std::pair<int, int> position() const override;
  std::pair<unsigned, unsigned> size() const override;
  std::optional<std::string> set_zoom(double factor) override;
  std::optional<std::string> navigate(const std::string& url) override;

  GtkWindow* gtk_window() const { return window_; }
  GtkBox* layout() const { return box_; }
  WebKitWebView* view() const { return view_; }
  bool destroyed() const { return window_ == nullptr; }

  // The page's channels, by the id the page gave them; a new one is declared to the stream server. Null when the
  // server cannot run.
  std::shared_ptr<ChannelStream> channel(std::uint64_t id);
  // A new document or a dead web process: the old page's channels fail their senders.
  void drop_channels();

  // Signal handlers.
  void on_configure(int x, int y, int w, int h);
  void on_state(GdkWindowState state);
  void on_destroyed();

 private:
  std::optional<std::string> gone() const;
  GtkApp* app_;
  std::string label_;
  GtkWindow* window_;
  GtkBox* box_;
  WebKitWebView* view_;
  GdkWindowState state_ = GdkWindowState(0);
  int last_x_ = 0, last_y_ = 0, last_w_ = 0, last_h_ = 0;
  std::map<std::uint64_t, std::shared_ptr<ChannelStream>> channels_;
};

class GtkApp final : public AppHandle, public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(AppSpec spec, AppContext context, RunOptions options);
  ~GtkApp() override;

  StateRegistry& states() override { return core_.states(); }
  const AppContext& context() const override { return core_.context(); }
  std::shared_ptr<Window> window(std::string_view label) override;
  void run_on_main(std::function<void()> fn) override;
  void spawn_async(std::function<void()> task) override;
  void spawn_blocking(std::function<void()> task) override;
  void exit(int code) override;
  void dispatch_menu_event(const std::string& item_id) override;
  std::shared_ptr<AppHandle> shared_handle() override { return shared_from_this(); }
  bool emit(std::string_view event, const Json& payload) override;

  int run();
  AppCore& core() { return core_; }
  WebKitWebContext* web_context() const { return web_context_; }
  const std::string& token() const { return token_; }
  const RunOptions& options() const { return options_; }
  // The channel streams' server, started on first use; null when it cannot listen.
  ChannelServer* channel_server();
  std::shared_ptr<BackendWindow> window_of_view(WebKitWebView* view);
  void plugins_window_event(Window& window, std::string_view event);
  void window_destroyed(const std::string& label);

 private:
  bool start_loop();
  void create_windows();
  std::shared_ptr<BackendWindow> create_window(const WindowConfig& config);
  void quit(int code);

  AppCore core_;
  RunOptions options_;
  asio::thread_pool async_pool_;
  asio::thread_pool blocking_pool_;
  std::string token_;
  std::unique_ptr<ChannelServer> channel_server_;
  WebKitWebContext* web_context_ = nullptr;
  std::map<std::string, std::shared_ptr<BackendWindow>, std::less<>> windows_;
  int exit_code_ = 0;
  bool quitting_ = false;
};

// The custom-scheme handler: assets on the local origin's asset host, IPC on its IPC host.
void handle_scheme_request(GtkApp& app, WebKitURISchemeRequest* request);
// Finishes a scheme request with a body, status and content type, with `allow_origin` (the local origin) allowed.
void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type, Bytes body,
                    const std::string& allow_origin);
using DeclaredChannels = std::vector<std::pair<std::uint64_t, std::shared_ptr<ChannelStream>>>;
// The reply envelope the bridge reads: {"ok":..,"value"|"error":..,"sent":{channel id: messages sent}}.
std::string reply_envelope(const InvokeReply& reply, const DeclaredChannels& channels);
// The Channel handed to a command for one page channel; null when another command already took it.
std::shared_ptr<Channel> make_channel(std::uint64_t id, std::shared_ptr<ChannelStream> st);

bool on_main_thread();

}  // namespace ws::gtk
