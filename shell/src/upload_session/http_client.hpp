#pragma once
// The shared HTTP client of the upload sessions, over libcurl. Redirects are never followed (a 3xx answer is
// returned as it is); each request has one total time limit; TLS comes from the system's CA store. Connections are
// kept between calls in a pool of easy handles, so concurrent calls from several threads are safe.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace app_lib::upload_session {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// An error of the client: its own text, then its underlying causes, outermost first.
struct HttpError {
  std::string text;
  std::vector<std::string> causes;
};

// The error's text followed by each cause's text, joined by ": ".
std::string error_chain_text(const HttpError& error);

struct HttpClientOptions {
  std::chrono::milliseconds total_timeout{std::chrono::seconds(300)};
};

// The settings the upload sessions use: no redirects, 300 seconds per request.
HttpClientOptions upload_session_client_options();

struct HttpRequest {
  std::string_view method;
  std::string_view url;
  HeaderList headers;  // sent as given, after the client's own defaults; a value with CR, LF or NUL is refused
  std::span<const std::uint8_t> body;
};

// The head of the final response; headers as received, in order, names as sent by the server.
struct HttpResponseHead {
  std::uint16_t status = 0;
  HeaderList headers;
};

class HttpClient {
 public:
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the request and reads the whole response body, discarding it. Fails only when no complete response head
  // arrived (no connection, TLS failure, time limit); an error while reading the body after the head is ignored.
  // Content-Length is always sent, "Expect: 100-continue" never.
  std::variant<HttpResponseHead, HttpError> send(const HttpRequest& request);

 private:
  friend std::variant<std::shared_ptr<HttpClient>, HttpError> build_http_client(const HttpClientOptions&);
  struct Impl;
  explicit HttpClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

std::variant<std::shared_ptr<HttpClient>, HttpError> build_http_client(const HttpClientOptions& options);

}  // namespace app_lib::upload_session
