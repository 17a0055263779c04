/*
 * Fetches a URL into memory with one blocking libcurl transfer. http_get first puts the address
 * through url_allowed, then runs the transfer, during which libcurl hands the body piece by piece
 * to on_write. The two share a Transfer on http_get's stack: on_write gathers the body there and
 * notes why it stopped, and http_get turns that note, libcurl's result code or the HTTP status
 * into an error text. The caller's hooks run inside the call, so a slow hook holds up the
 * transfer.
 */
#include "updater_http.hpp"

#include <curl/curl.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace ws::updater {
namespace {

struct Transfer {
  // Borrowed from http_get's caller; the transfer ends before http_get returns, so the pointer
  // stays valid.
  const GetOptions* options = nullptr;
  std::vector<std::uint8_t> body;
  bool started = false;
  bool aborted = false;
  std::string abort_reason;
  CURL* curl = nullptr;
};

// libcurl treats a return value other than n as a write error and ends the transfer. Each refusal
// therefore returns 0, after setting aborted and the reason that http_get reports.
std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!t->started) {
    t->started = true;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    // Stays -1 when the server announced no length; on_start then receives nullopt and nothing is
    // reserved.
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (status >= 200 && status < 300) {
      if (length >= 0 && t->options->max_bytes && static_cast<std::uint64_t>(length) > t->options->max_bytes) {
        t->aborted = true;
        t->abort_reason = "the answer is larger than allowed";
        return 0;
      }
      // One allocation for a body of known length, not a run of doublings.
      if (length > 0) t->body.reserve(static_cast<std::size_t>(length));
      if (t->options->on_start &&
          !t->options->on_start(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                            : std::nullopt)) {
        t->aborted = true;
        t->abort_reason = "the download was abandoned";
        return 0;
      }
    }
  }
  // Counts the bytes actually received, since the length may not have been announced. With
  // max_bytes 100 and 90 bytes held, a piece of 10 passes and one of 11 aborts; a max_bytes of 0
  // sets no limit.
  if (t->options->max_bytes && t->body.size() + n > t->options->max_bytes) {
    t->aborted = true;
    t->abort_reason = "the answer is larger than allowed";
    return 0;
  }
  t->body.insert(t->body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
  if (t->options->on_data && !t->options->on_data({reinterpret_cast<const std::uint8_t*>(data), n})) {
    t->aborted = true;
    t->abort_reason = "the download was abandoned";
    return 0;
  }
  return n;
}

bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

// Only s is lowered, so the prefix must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

// Checked by hand rather than with libcurl's URL parser: the facility checks its settings at start, and libcurl is
// loaded only when the first request is made. libcurl then allows only the same protocols.
bool url_allowed(const std::string& url, const Transport& transport) {
  std::string_view rest(url);
  bool https = starts_with_nocase(rest, "https://");
  if (!https && !starts_with_nocase(rest, "http://")) return false;
  rest.remove_prefix(https ? 8 : 7);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos ||
      authority.find_first_of(" \t\r\n\\") != std::string_view::npos)
    return false;
  if (https) return true;
  if (!transport.allow_loopback_http) return false;
  std::string_view host = authority;
  // An IPv6 host has colons of its own, so the search for the port starts at the closing bracket:
  // "[::1]:8080" splits into "[::1]" and "8080". Without a closing bracket no colon is found, and
  // the whole text fails the loopback comparison.
  auto colon = authority.starts_with('[') ? authority.find(':', authority.find(']')) : authority.find(':');
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    host = authority.substr(0, colon);
  }
  std::string lowered(host);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  return is_loopback_host(lowered);
}

Result<GetResult> http_get(const std::string& url, const Transport& transport, const GetOptions& options) {
  if (!url_allowed(url, transport)) return fail("the address is not an https URL: " + url);
  CURL* curl = curl_easy_init();
  if (!curl) return fail("the HTTP client could not start");
  Transfer t;
  t.options = &options;
  t.curl = curl;
  // Zeroed so that error[0] shows afterwards whether libcurl wrote a message; the buffer must
  // outlive the transfer.
  char error[CURL_ERROR_SIZE] = {};
  const bool https_only = !transport.allow_loopback_http;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  // Keeps libcurl from using signals for its timeouts, which matters because requests may run off
  // the main thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, https_only ? "https" : "http,https");
  // Download hosts redirect to their storage; a redirect may never leave https. A build that fetches loopback http
  // follows none, so a redirect cannot carry it to plain http elsewhere.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, https_only ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  if (options.total_timeout.count() > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(options.total_timeout.count()));
  // A download that delivers nothing for a minute has stalled.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "corvessa-updater");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  // The status has to be read before the cleanup frees the handle.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // Checked before rc, because an abort also surfaces as a libcurl write error, which would hide
  // the real reason.
  if (t.aborted) return fail(t.abort_reason);
  if (rc == CURLE_PARTIAL_FILE) return fail("the download ended before its announced length");
  if (rc != CURLE_OK) return fail(fmt::format("the request failed: {}", error[0] ? error : curl_easy_strerror(rc)));
  if (status < 200 || status >= 300) return fail(fmt::format("the server answered with status {}", status));
  // An empty 2xx body never reaches the write callback.
  if (!t.started && options.on_start && status != 204 && !options.on_start(std::uint64_t{0}))
    return fail("the download was abandoned");
  return GetResult{status, std::move(t.body)};
}

}  // namespace ws::updater
