#include "upload_session/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>

namespace app_lib::upload_session {

std::string error_chain_text(const HttpError& error) {
  std::string out = error.text;
  for (const auto& cause : error.causes) {
    out += ": ";
    out += cause;
  }
  return out;
}

HttpClientOptions upload_session_client_options() { return HttpClientOptions{std::chrono::seconds(300)}; }

namespace {

// Idle easy handles kept for reuse; each keeps its live connections, so a later call to the same host skips the
// connect and TLS handshake.
constexpr std::size_t kMaxIdleHandles = 16;
// Each handle keeps a buffer this size; four times curl's 64 KiB default keeps most of the speed a 1 MiB buffer
// had for multi-megabyte chunks (fewer read-callback round trips) at a quarter of its memory.
constexpr long kUploadBufferSize = 256L << 10;

struct Transfer {
  std::span<const std::uint8_t> body;
  std::size_t offset = 0;
  // The response block being read; curl reports every block (1xx interim answers too), the last one wins.
  std::uint16_t status = 0;
  HeaderList headers;
  bool in_block = false;
  bool head_complete = false;
};

std::size_t read_body(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = std::min(size * count, t->body.size() - t->offset);
  if (n > 0) std::memcpy(buffer, t->body.data() + t->offset, n);
  t->offset += n;
  return n;
}

// A reused connection that turns out dead makes curl resend the request, which needs the body from the start.
int seek_body(void* user, curl_off_t offset, int origin) {
  auto* t = static_cast<Transfer*>(user);
  if (origin != SEEK_SET || offset < 0 || static_cast<std::size_t>(offset) > t->body.size()) return CURL_SEEKFUNC_FAIL;
  t->offset = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::size_t read_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    // "HTTP/1.1 308 Resume Incomplete" or "HTTP/2 200": a new response block starts.
    t->headers.clear();
    t->status = 0;
    t->in_block = true;
    t->head_complete = false;
    auto sp = line.find(' ');
    if (sp != std::string_view::npos) {
      unsigned code = 0;
      std::size_t i = sp + 1;
      for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && code < 1000; ++i) code = code * 10 + (line[i] - '0');
      t->status = static_cast<std::uint16_t>(code);
    }
    return n;
  }
  if (!t->in_block) return n;
  if (trim(line).empty()) {
    t->in_block = false;
    t->head_complete = t->status >= 200 || t->status < 100;
    return n;
  }
  if ((line.front() == ' ' || line.front() == '\t') && !t->headers.empty()) {
    // An obsolete folded continuation belongs to the previous header's value.
    auto& value = t->headers.back().second;
    value += ' ';
    value += trim(line);
    return n;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return n;
  t->headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
  return n;
}

}  // namespace

struct HttpClient::Impl {
  HttpClientOptions options;
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
  std::mutex pool_mu;
  std::vector<CURL*> idle;
  std::once_flag started;
  std::optional<HttpError> start_error;

  std::optional<HttpError> start();

  ~Impl() {
    for (CURL* h : idle) curl_easy_cleanup(h);
    if (share) curl_share_cleanup(share);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->share_locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->share_locks[data].unlock(); }

  CURL* acquire() {
    {
      std::lock_guard lock(pool_mu);
      if (!idle.empty()) {
        CURL* h = idle.back();
        idle.pop_back();
        return h;
      }
    }
    return curl_easy_init();
  }

  void release(CURL* h) {
    // reset keeps the handle's live connections; only the options go.
    curl_easy_reset(h);
    std::lock_guard lock(pool_mu);
    if (idle.size() < kMaxIdleHandles) {
      idle.push_back(h);
      return;
    }
    curl_easy_cleanup(h);
  }
};

HttpClient::HttpClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HttpClient::~HttpClient() = default;

std::variant<std::shared_ptr<HttpClient>, HttpError> build_http_client(const HttpClientOptions& options) {
  auto impl = std::make_unique<HttpClient::Impl>();
  impl->options = options;
  return std::shared_ptr<HttpClient>(new HttpClient(std::move(impl)));
}

// libcurl and its TLS set-up cost a few MB, so they wait for the first request; the first caller runs this, once,
// and concurrent first callers wait for it.
std::optional<HttpError> HttpClient::Impl::start() {
  std::call_once(started, [this] {
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK) {
      start_error = HttpError{"failed to initialise the HTTP client", {curl_easy_strerror(global)}};
      return;
    }
    share = curl_share_init();
    if (!share) {
      start_error = HttpError{"failed to initialise the HTTP client", {"out of memory"}};
      return;
    }
    // DNS answers and TLS sessions are shared between handles; connections stay with their handle (sharing the
    // connection cache between concurrently running threads is not safe).
    for (auto data : {CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
      if (CURLSHcode rc = curl_share_setopt(share, CURLSHOPT_SHARE, data); rc != CURLSHE_OK) {
        start_error = HttpError{"failed to initialise the HTTP client", {curl_share_strerror(rc)}};
        return;
      }
    }
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &HttpClient::Impl::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &HttpClient::Impl::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
  });
  return start_error;
}

std::variant<HttpResponseHead, HttpError> HttpClient::send(const HttpRequest& request) {
  // curl writes header lines as it gets them: a line break would start a header of the caller's choosing, and a
  // NUL would cut the line short. Every other byte goes out as given.
  for (const auto& [name, value] : request.headers)
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return HttpError{"error building request", {"invalid value for header " + name}};
  if (auto failed = impl_->start()) return *failed;
  CURL* h = impl_->acquire();
  if (!h) return HttpError{"error sending request", {"out of memory"}};

  Transfer t;
  t.body = request.body;
  char errbuf[CURL_ERROR_SIZE] = {0};
  std::string url(request.url);
  std::string method(request.method);

  curl_slist* list = nullptr;
  bool list_ok = true;
  auto append = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (!next) list_ok = false;
    else list = next;
  };
  for (const auto& [name, value] : request.headers) {
    // "Name:" alone would remove the header; "Name;" sends it with an empty value.
    append(value.empty() ? name + ";" : name + ": " + value);
  }
  append("Expect:");

  CURLcode rc = CURLE_OUT_OF_MEMORY;
  if (list_ok) {
    curl_easy_setopt(h, CURLOPT_SHARE, impl_->share);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(impl_->options.total_timeout.count()));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    // Every request carries a body (possibly empty) with its length, so Content-Length is always sent.
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &read_body);
    curl_easy_setopt(h, CURLOPT_READDATA, &t);
    curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &seek_body);
    curl_easy_setopt(h, CURLOPT_SEEKDATA, &t);
    if (method != "PUT") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &read_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard_body);
    rc = curl_easy_perform(h);
  }
  curl_slist_free_all(list);
  impl_->release(h);

  if (t.head_complete) return HttpResponseHead{t.status, std::move(t.headers)};
  HttpError error{curl_easy_strerror(rc == CURLE_OK ? CURLE_RECV_ERROR : rc), {}};
  std::string detail(errbuf);
  while (!detail.empty() && is_space(detail.back())) detail.pop_back();
  if (!detail.empty() && detail != error.text) error.causes.push_back(std::move(detail));
  return error;
}

}  // namespace app_lib::upload_session
