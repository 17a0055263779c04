#pragma once
// The command's parts below the public interface. The endpoint is fixed at build time (storage_endpoint()); unit
// tests and the benchmark drive the same code against a loopback server by passing another endpoint here.
#include "upload_session/http_client.hpp"
#include "upload_session/upload_session.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace app_lib::upload_session::detail {

// Where a session URL may point: scheme, host and explicit port (none: the scheme's default).
struct SessionEndpoint {
  std::string scheme;
  std::string host;
  std::optional<std::string> port;
};

const SessionEndpoint& storage_endpoint();

std::variant<SessionUrl, std::string> validate_session_url(std::string_view text, const SessionEndpoint& endpoint);

std::variant<ws::OrderedJson, std::string> session_request(UploadSessionState& client, const ws::CommandCall& call,
                                                           const SessionEndpoint& endpoint);

// The response head as the reply: lower-case names grouped in first-occurrence order, each name's values in
// order; names that are not HTTP tokens and values with a byte other than tab or 32..126 left out.
ws::OrderedJson response_json(const HttpResponseHead& head);

}  // namespace app_lib::upload_session::detail
