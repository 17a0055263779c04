// IPC transport of the GTK backend: JSON calls and raw-body calls over the local scheme's IPC host (no
// script-message handler: its replies would start a script engine in this process), assets over its asset host.
// Channel messages travel on connections to the loopback channel server (channel_server.hpp); this endpoint only
// declares a call's channels before the call and tells the page where to connect for them.
#include "backend.hpp"

#include "window_shell/assets.hpp"

#include <fmt/format.h>
#include <libsoup/soup.h>

#include <cstring>

namespace ws::gtk {

namespace {

std::string request_origin_of_view(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return origin_of(uri ? uri : "");
}

// The query parameter `name` of a URL, percent-decoded (no '+' rule: the bridge encodes with encodeURIComponent).
std::optional<std::string> query_param(std::string_view url, std::string_view name) {
  auto q = url.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  auto query = url.substr(q + 1);
  if (auto hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
  while (!query.empty()) {
    auto amp = query.find('&');
    auto part = query.substr(0, amp);
    auto eq = part.find('=');
    if (part.substr(0, eq) == name) {
      std::string raw(eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1));
      gchar* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
      if (!decoded) return std::nullopt;
      std::string out(decoded);
      g_free(decoded);
      return out;
    }
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return std::nullopt;
}

std::string url_path(std::string_view url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  auto rest = url.substr(scheme_end + 3);
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return "/";
  auto path = rest.substr(slash);
  return std::string(path.substr(0, path.find_first_of("?#")));
}

void finish_error(const GtkApp& app, WebKitURISchemeRequest* request, int status, std::string_view message) {
  finish_request(request, status, "text/plain; charset=utf-8", Bytes(message.begin(), message.end()),
                 app.context().names.local_origin());
}

Headers headers_from(const Json& pairs) {
  Headers h;
  if (!pairs.is_array()) return h;
  for (const auto& p : pairs)
    if (p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string())
      h.add(p[0].get<std::string>(), p[1].get<std::string>());
  return h;
}

std::vector<std::uint64_t> channel_ids(const Json& ids) {
  std::vector<std::uint64_t> out;
  if (ids.is_array())
    for (const auto& id : ids)
      if (id.is_number_unsigned()) out.push_back(id.get<std::uint64_t>());
  return out;
}


// Channel arguments resolve only to channels the page declared for this call; their states exist from the moment
// the call arrived, so a command may resolve them on whichever thread it runs.
std::function<std::shared_ptr<Channel>(const Json&)> channel_resolver(DeclaredChannels declared) {
  return [declared](const Json& arg) -> std::shared_ptr<Channel> {
    if (!arg.is_object() || !arg.contains("__channel") || !arg["__channel"].is_number_unsigned()) return nullptr;
    auto id = arg["__channel"].get<std::uint64_t>();
    for (auto& [declared_id, st] : declared)
      if (declared_id == id) return make_channel(id, st);
    return nullptr;
  };
}

// Channels the command never took are closed for the page once the call is answered.
void settle_channels(const DeclaredChannels& declared) {
  for (auto& [id, st] : declared) st->release_unclaimed();
}

void read_all(GInputStream* stream, Bytes& out) {
  if (!stream) return;
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
}

// The JSON object of a request's body, or null.
Json json_body(WebKitURISchemeRequest* request) {
  Bytes body;
  read_all(webkit_uri_scheme_request_get_http_body(request), body);
  Json msg = Json::parse(body.begin(), body.end(), nullptr, false);
  return msg.is_object() ? msg : Json();
}

// The table's pages go back to the system once requests pause: releasing after every entry made each request
// fault the pages it reads back in and zap the whole table again, about a sixth of the time spent serving. Pages
// read during a burst stay at most this long.
constexpr guint kAssetReleaseDelayMs = 250;

void release_asset_pages_soon(const AssetTable& table) {
  static guint pending = 0;  // main thread only
  if (pending) return;
  pending = g_timeout_add(kAssetReleaseDelayMs, [](gpointer data) -> gboolean {
    pending = 0;
    static_cast<const AssetTable*>(data)->release_read();
    return G_SOURCE_REMOVE;
  }, const_cast<AssetTable*>(&table));
}

void serve_asset(GtkApp& app, WebKitURISchemeRequest* request, const std::string& uri) {
  const AssetTable* table = app.context().assets;
  if (!table) {
    finish_error(app, request, 404, "no assets are embedded");
    return;
  }
  std::optional<ResolvedAsset> asset;
  try {
    asset = resolve_asset(*table, uri);
  } catch (const std::exception& e) {
    finish_error(app, request, 500, e.what());
    return;
  }
  release_asset_pages_soon(*table);
  if (!asset) {
    finish_error(app, request, 404, "not found");
    return;
  }
  finish_request(request, 200, asset->content_type, std::move(asset->bytes), app.context().names.local_origin());
}

// A JSON call {cmd, args, headers, channels} from a page already checked to be ours; `answer` receives the reply
// envelope on the main thread.
void dispatch_json_call(GtkApp& app, BackendWindow& window, const Json& msg, std::string origin,
                        std::function<void(const std::string&)> answer) {
  CommandCall call;
  auto text_of = [&](const char* key, const char* fallback) {
    auto it = msg.find(key);
    return it != msg.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
  };
  call.command = text_of("cmd", "");
  call.body = Json::parse(text_of("args", "{}"), nullptr, false);
  if (std::get<Json>(call.body).is_discarded()) call.body = Json::object();
  call.headers = headers_from(msg.value("headers", Json::array()));
  call.origin = std::move(origin);
  call.window_label = window.label();
  DeclaredChannels declared;
  for (auto id : channel_ids(msg.value("channels", Json::array())))
    if (auto st = window.channel(id)) declared.emplace_back(id, std::move(st));
  call.channel_for = channel_resolver(declared);

  std::weak_ptr<GtkApp> weak = app.weak_from_this();
  call.resolver = InvokeResolver([weak, declared, answer = std::move(answer)](InvokeReply r) {
    auto settle = [declared, answer, r = std::move(r)] {
      settle_channels(declared);
      answer(reply_envelope(r, declared));
    };
    if (auto app = weak.lock()) app->run_on_main(std::move(settle));
  });
  app.core().dispatch(app, call);
}

void serve_ipc(GtkApp& app, WebKitURISchemeRequest* request, const std::string& uri) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto window = app.window_of_view(view);
  auto token = query_param(uri, "t");
  // Refused before anything runs: the page must be ours and carry this run's token.
  if (!window || !token || !constant_time_equal(*token, app.token()) ||
      !is_app_origin(app.context(), request_origin_of_view(view))) {
    finish_error(app, request, 403, "forbidden");
    return;
  }
  std::string path = url_path(uri);
  if (path == "/invoke" || path == "/call" || path == "/channels") {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::strcmp(method, "POST") != 0) {
      finish_error(app, request, 405, "POST only");
      return;
    }
  }
  if (path == "/channels") {
    // {"channels": [ids]} of the call that follows: declared now so their connections can open before it runs.
    Json msg = json_body(request);
    if (msg.is_null()) {
      finish_error(app, request, 400, "bad channels");
      return;
    }
    // The server starts on first use and may fail to; an empty list must not reach past that.
    ChannelServer* server = app.channel_server();
    if (!server) {
      finish_error(app, request, 503, "channels unavailable");
      return;
    }
    for (auto id : channel_ids(msg.value("channels", Json::array())))
      if (!window->channel(id)) {
        finish_error(app, request, 503, "channels unavailable");
        return;
      }
    gchar* label = g_uri_escape_string(window->label().c_str(), nullptr, FALSE);
    std::string reply = Json{{"url", server->base_url() + label + "/"}}.dump();
    g_free(label);
    finish_request(request, 200, "application/json", Bytes(reply.begin(), reply.end()), app.context().names.local_origin());
    return;
  }
  if (path == "/call") {
    Json msg = json_body(request);
    if (msg.is_null()) {
      finish_error(app, request, 400, "bad call");
      return;
    }
    g_object_ref(request);
    dispatch_json_call(app, *window, msg, request_origin_of_view(view),
                       [request, allow = app.context().names.local_origin()](const std::string& envelope) {
      finish_request(request, 200, "application/json", Bytes(envelope.begin(), envelope.end()), allow);
      g_object_unref(request);
    });
    return;
  }
  if (path == "/invoke") {
    CommandCall call;
    call.command = query_param(uri, "c").value_or("");
    Json pairs = Json::parse(query_param(uri, "h").value_or("[]"), nullptr, false);
    call.headers = headers_from(pairs);
    Bytes body;
    read_all(webkit_uri_scheme_request_get_http_body(request), body);
    call.body = std::move(body);
    call.origin = request_origin_of_view(view);
    call.window_label = window->label();
    call.channel_for = [](const Json&) -> std::shared_ptr<Channel> { return nullptr; };
    g_object_ref(request);
    std::weak_ptr<GtkApp> weak = app.weak_from_this();
    call.resolver = InvokeResolver([weak, request, allow = app.context().names.local_origin()](InvokeReply reply) {
      auto finish = [request, allow, reply = std::move(reply)] {
        std::string text = reply_envelope(reply, {});
        finish_request(request, 200, "application/json", Bytes(text.begin(), text.end()), allow);
        g_object_unref(request);
      };
      if (auto app = weak.lock()) app->run_on_main(std::move(finish));
    });
    app.core().dispatch(app, call);
    return;
  }
  finish_error(app, request, 404, "not found");
}

}  // namespace

void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type, Bytes body,
                    const std::string& allow_origin) {
  auto* held = new Bytes(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(held->data(), held->size(), [](gpointer d) { delete static_cast<Bytes*>(d); }, held);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // These headers replace the response's own, so the type goes here too.
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::string reply_envelope(const InvokeReply& reply, const DeclaredChannels& channels) {
  // The value travels as JSON text: the page parses it itself, so object key order survives the crossing. Never
  // throws: a message holding bytes that are not UTF-8 (an unknown command's name, say) still answers the call.
  auto text = [](const std::string& s) { return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); };
  std::string out = reply.ok ? "{\"ok\":true,\"value\":" + text(reply.json_or_message.empty() ? "null" : reply.json_or_message)
                             : "{\"ok\":false,\"error\":" + text(reply.json_or_message);
  out += ",\"sent\":{";
  bool first = true;
  for (auto& [id, st] : channels) {
    out += fmt::format("{}\"{}\":{}", first ? "" : ",", id, st->sent());
    first = false;
  }
  return out + "}}";
}

void handle_scheme_request(GtkApp& app, WebKitURISchemeRequest* request) {
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  std::string origin = origin_of(uri);
  const auto& names = app.context().names;
  if (origin == names.local_origin()) serve_asset(app, request, uri);
  else if (origin == names.ipc_origin()) serve_ipc(app, request, uri);
  else finish_error(app, request, 404, "unknown host");
}

// ---- channels ----

namespace {

class BackendChannel final : public Channel {
 public:
  BackendChannel(std::uint64_t id, std::shared_ptr<ChannelStream> st) : id_(id), st_(std::move(st)) {}
  ~BackendChannel() override { st_->release(); }
  std::uint64_t id() const override { return id_; }
  // Off the main thread a send returns once its frame is written; the main thread must not wait on the page.
  bool send_bytes(std::span<const std::uint8_t> bytes) override { return st_->put(false, bytes, !on_main_thread()); }
  bool send_json(const Json& value) override {
    auto text = value.dump();
    return st_->put(true, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, !on_main_thread());
  }

 private:
  std::uint64_t id_;
  std::shared_ptr<ChannelStream> st_;
};

}  // namespace

std::shared_ptr<Channel> make_channel(std::uint64_t id, std::shared_ptr<ChannelStream> st) {
  if (!st->claim()) return nullptr;  // one command per channel
  return std::make_shared<BackendChannel>(id, std::move(st));
}

std::shared_ptr<ChannelStream> BackendWindow::channel(std::uint64_t id) {
  auto& st = channels_[id];
  if (st) return st;
  auto* server = app_->channel_server();
  if (!server) {
    channels_.erase(id);
    return nullptr;
  }
  st = std::make_shared<ChannelStream>();
  server->declare(label_, id, st);
  // Ended channels are kept only until the next one is declared.
  std::erase_if(channels_, [](const auto& entry) { return entry.second->over(); });
  return channels_[id];
}

void BackendWindow::drop_channels() {
  auto* server = channels_.empty() ? nullptr : app_->channel_server();
  for (auto& [id, st] : channels_) {
    st->drop();
    if (server) server->forget(label_, id, st.get());
  }
  channels_.clear();
}

}  // namespace ws::gtk
