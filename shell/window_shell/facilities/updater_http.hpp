#pragma once
// The updater's HTTP GET over libcurl: the manifest and the update file. Only https URLs are fetched; a build that
// allows it also fetches plain http from the loopback host (the local stand-in service of tests and development).
#include "window_shell/result.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ws::updater {

struct Transport {
  bool allow_loopback_http = false;
};

// Whether the transport may fetch this URL: https, or http to 127.0.0.1, ::1 or localhost when allowed.
bool url_allowed(const std::string& url, const Transport& transport);

struct GetOptions {
  std::size_t max_bytes = 0;  // a larger body fails the request
  std::chrono::seconds total_timeout{0};  // 0: none (downloads are limited by a stall time instead)
  // Called once the response head arrived with its length when known; false aborts.
  std::function<bool(std::optional<std::uint64_t> content_length)> on_start;
  // Called for each piece of the body as it arrives; false aborts.
  std::function<bool(std::span<const std::uint8_t> piece)> on_data;
};

// The body of a 2xx answer (204 gives an empty body and status 204). Fails on any transport error, another status,
// a body longer than max_bytes or shorter than its announced length.
struct GetResult {
  long status = 0;
  std::vector<std::uint8_t> body;
};
Result<GetResult> http_get(const std::string& url, const Transport& transport, const GetOptions& options);

}  // namespace ws::updater
