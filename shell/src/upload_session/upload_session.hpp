#pragma once
// Upload sessions: the page hands each request of a resumable cloud-storage upload session to the shell, which
// checks that it really goes to the storage service's upload endpoint, sends it with one shared HTTP client that
// never follows redirects, and answers with the response's status and headers (the body is read and dropped).
#include "window_shell/app.hpp"
#include "window_shell/ipc.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace app_lib::upload_session {

// The one host an upload session URL may name, compared exactly after the URL parser lower-cased it.
inline constexpr std::string_view UPLOAD_SESSION_HOST = "storage.googleapis.com";

class HttpClient;

// Managed state: the shared HTTP client (no redirects, 300 s per request, connection reuse across calls).
struct UploadSessionState {
  std::shared_ptr<HttpClient> client;
};

// A session URL that passed validation, in the normalised form that is also the form sent.
struct SessionUrl {
  std::string url;
};

// Setup step: builds the shared client and registers it as UploadSessionState. Returns the client's error text
// when it cannot be built.
std::optional<std::string> manage_upload_session_state(ws::AppHandle& app);

// The command `upload_session_request`: reads "x-session-url", "x-session-method", "x-session-content-type",
// "x-session-content-range" and the raw body; replies {"status":..,"headers":[[name,value],..]} or a message.
// Blocking; the command registry runs it on the async pool.
std::variant<ws::OrderedJson, std::string> upload_session_request(UploadSessionState& client,
                                                                  const ws::CommandCall& call);

// Reads `text` as the URL standard does, parses and normalises it; accepts only
// https://UPLOAD_SESSION_HOST/upload/storage/v1/... without port or credentials. Otherwise "invalid upload session
// URL" or "URL is not a GCS upload session".
std::variant<SessionUrl, std::string> validate_upload_session_url(std::string_view text);

}  // namespace app_lib::upload_session
