#include "upload_session/upload_session.hpp"

#include "upload_session/upload_session_detail.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <span>

namespace app_lib::upload_session {

namespace detail {

namespace {

constexpr std::string_view kSessionPathPrefix = "/upload/storage/v1/";
constexpr const char* kInvalidUrl = "invalid upload session URL";
constexpr const char* kNotASession = "URL is not a GCS upload session";

// Tab and 32..126: what a header value may hold here.
bool visible_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 32 && b <= 126);
  });
}

// A header name as HTTP defines it: one or more token characters. Anything else is not a header the page could
// name (nor one JSON could always carry), so it is left out of the reply.
bool http_token(std::string_view s) {
  static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kSymbols.find(c) != std::string_view::npos;
  });
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_single_dot(std::string_view seg) { return seg == "." || ascii_lower(seg) == "%2e"; }

bool is_double_dot(std::string_view seg) {
  if (seg == "..") return true;
  auto l = ascii_lower(seg);
  return l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

// Resolves dot segments, the percent-encoded ones too (the URL parser leaves "%2e%2e" alone, while servers may
// decode it and climb), so that the path checked is the path the server acts on.
std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.starts_with('/')) path.remove_prefix(1);
  std::size_t start = 0;
  while (true) {
    auto slash = path.find('/', start);
    bool last = slash == std::string_view::npos;
    auto seg = path.substr(start, last ? std::string_view::npos : slash - start);
    if (is_double_dot(seg)) {
      if (!out.empty()) out.pop_back();
      if (last) out.emplace_back();
    } else if (is_single_dot(seg)) {
      if (last) out.emplace_back();
    } else {
      out.push_back(seg);
    }
    if (last) break;
    start = slash + 1;
  }
  std::string result = "/";
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i) result += '/';
    result += out[i];
  }
  return result;
}

bool special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

void percent_encode_into(std::string& out, std::string_view part, std::string_view also) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : part) {
    const auto b = static_cast<unsigned char>(ch);
    if (b <= 0x20 || b >= 0x7f || also.find(ch) != std::string_view::npos) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
}

// The URL as the WHATWG URL standard reads it, written in the strict form libcurl's parser takes: surrounding C0
// controls and spaces cut, tabs and line breaks removed, and for special schemes any run of slashes or backslashes
// after the scheme read as "//", backslashes as slashes, and the path and query percent-encoded as the standard
// encodes them. The fragment goes (it is never sent). Nothing when there is no scheme.
std::optional<std::string> standard_form(std::string_view text) {
  auto c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && c0_or_space(text.back())) text.remove_suffix(1);
  std::string input;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') input += c;

  const auto colon = input.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(input[0]))) return std::nullopt;
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  const std::string scheme = ascii_lower(std::string_view(input).substr(0, colon));
  std::string_view rest = std::string_view(input).substr(colon + 1);
  rest = rest.substr(0, rest.find('#'));
  if (!special_scheme(scheme)) return scheme + ":" + std::string(rest);

  rest.remove_prefix(std::min(rest.find_first_not_of("/\\"), rest.size()));
  const auto authority_end = std::min(rest.find_first_of("/\\?"), rest.size());
  std::string out = scheme + "://" + std::string(rest.substr(0, authority_end));
  rest.remove_prefix(authority_end);
  const auto query = rest.find('?');
  std::string path(rest.substr(0, query));
  std::replace(path.begin(), path.end(), '\\', '/');
  percent_encode_into(out, path, "\"<>`{}");
  if (query != std::string_view::npos) {
    out += '?';
    percent_encode_into(out, rest.substr(query + 1), "\"<>'");
  }
  return out;
}

struct UrlHandle {
  CURLU* h = curl_url();
  ~UrlHandle() { curl_url_cleanup(h); }
  // The part's text, or nothing when the URL has none.
  std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
    char* out = nullptr;
    if (curl_url_get(h, part, &out, flags) != CURLUE_OK || !out) return std::nullopt;
    std::string s(out);
    curl_free(out);
    return s;
  }
};

std::string redact(std::string text, std::string_view url) {
  // The session URL grants access to the upload: keep it out of every message.
  auto scrub = [&](std::string_view needle) {
    if (needle.size() < 2) return;
    for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos))
      text.replace(pos, needle.size(), "<session url>");
  };
  scrub(url);
  auto scheme_end = url.find("://");
  if (scheme_end != std::string_view::npos) {
    auto path = url.find('/', scheme_end + 3);
    if (path != std::string_view::npos) scrub(url.substr(path));
  }
  return text;
}

void add_group(std::vector<std::pair<std::string, std::vector<std::string>>>& groups, std::string name,
               std::string value) {
  auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
  if (it == groups.end()) it = groups.insert(groups.end(), {std::move(name), {}});
  it->second.push_back(std::move(value));
}

}  // namespace

const SessionEndpoint& storage_endpoint() {
  static const SessionEndpoint endpoint{"https", std::string(UPLOAD_SESSION_HOST), std::nullopt};
  return endpoint;
}

std::variant<SessionUrl, std::string> validate_session_url(std::string_view text, const SessionEndpoint& endpoint) {
  // Read as browsers and the standard read it, so that the URL checked is the URL a server would see.
  auto input = standard_form(text);
  if (!input) return kInvalidUrl;

  UrlHandle url;
  if (!url.h || curl_url_set(url.h, CURLUPART_URL, input->c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return kInvalidUrl;
  auto scheme = url.get(CURLUPART_SCHEME);
  auto host = url.get(CURLUPART_HOST);
  auto path = url.get(CURLUPART_PATH);
  if (!scheme || !host || !path) return kInvalidUrl;
  auto lower_scheme = ascii_lower(*scheme);
  auto lower_host = ascii_lower(*host);
  auto port = url.get(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
  auto user = url.get(CURLUPART_USER);
  auto password = url.get(CURLUPART_PASSWORD);
  auto normal_path = remove_dot_segments(*path);

  if (lower_scheme != endpoint.scheme || lower_host != endpoint.host || port != endpoint.port ||
      (user && !user->empty()) || (password && !password->empty()) || !normal_path.starts_with(kSessionPathPrefix))
    return kNotASession;

  // Send exactly what was checked: lower-case host, no default port, no empty credentials, dot segments resolved.
  if (curl_url_set(url.h, CURLUPART_SCHEME, lower_scheme.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.h, CURLUPART_HOST, lower_host.c_str(), 0) != CURLUE_OK ||
      // Setting the path writes its escapes in lower case: only when resolving dot segments changed it.
      (normal_path != *path && curl_url_set(url.h, CURLUPART_PATH, normal_path.c_str(), 0) != CURLUE_OK) ||
      curl_url_set(url.h, CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.h, CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK ||
      curl_url_set(url.h, CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
    return kInvalidUrl;
  auto normalised = url.get(CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  if (!normalised) return kInvalidUrl;
  return SessionUrl{std::move(*normalised)};
}

ws::OrderedJson response_json(const HttpResponseHead& head) {
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const auto& [name, value] : head.headers)
    if (http_token(name)) add_group(groups, ascii_lower(name), value);
  auto headers = ws::OrderedJson::array();
  for (const auto& [name, values] : groups)
    for (const auto& value : values)
      if (visible_ascii(value)) headers.push_back(ws::OrderedJson::array({name, value}));
  ws::OrderedJson reply = ws::OrderedJson::object();
  reply["status"] = head.status;
  reply["headers"] = std::move(headers);
  return reply;
}

std::variant<ws::OrderedJson, std::string> session_request(UploadSessionState& client, const ws::CommandCall& call,
                                                           const SessionEndpoint& endpoint) {
  auto url_text = call.headers.get("x-session-url");
  if (!url_text || !visible_ascii(*url_text)) return std::string("missing x-session-url");
  auto validated = validate_session_url(*url_text, endpoint);
  if (auto* error = std::get_if<std::string>(&validated)) return *error;
  const auto& url = std::get<SessionUrl>(validated).url;

  auto method = call.headers.get("x-session-method");
  if (!method || !visible_ascii(*method)) return std::string("missing x-session-method");
  if (*method != "PUT" && *method != "DELETE") return "unsupported upload session method " + *method;

  std::span<const std::uint8_t> body;
  if (const auto* bytes = std::get_if<ws::Bytes>(&call.body)) {
    body = *bytes;
  } else if (!std::get<ws::Json>(call.body).is_null()) {
    return std::string("upload session body must be raw bytes");
  }

  // Forwarded as given; the client refuses a value that would break the request's header block.
  HttpRequest request{*method, url, {}, body};
  if (auto type = call.headers.get("x-session-content-type")) request.headers.emplace_back("Content-Type", *type);
  if (auto range = call.headers.get("x-session-content-range")) request.headers.emplace_back("Content-Range", *range);

  if (!client.client) return std::string("upload session client is not available");
  auto sent = client.client->send(request);
  if (auto* error = std::get_if<HttpError>(&sent)) return redact(error_chain_text(*error), url);
  return response_json(std::get<HttpResponseHead>(sent));
}

}  // namespace detail

std::optional<std::string> manage_upload_session_state(ws::AppHandle& app) {
  auto built = build_http_client(upload_session_client_options());
  if (auto* error = std::get_if<HttpError>(&built)) return error_chain_text(*error);
  auto state = std::make_shared<UploadSessionState>();
  state->client = std::get<std::shared_ptr<HttpClient>>(std::move(built));
  if (!app.states().manage(std::move(state))) return std::string("upload session state is already managed");
  return std::nullopt;
}

std::variant<ws::OrderedJson, std::string> upload_session_request(UploadSessionState& client,
                                                                  const ws::CommandCall& call) {
  return detail::session_request(client, call, detail::storage_endpoint());
}

std::variant<SessionUrl, std::string> validate_upload_session_url(std::string_view text) {
  return detail::validate_session_url(text, detail::storage_endpoint());
}

}  // namespace app_lib::upload_session
