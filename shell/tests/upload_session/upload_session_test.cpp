#include "upload_session/upload_session.hpp"
#include "upload_session/upload_session_detail.hpp"

#include "loopback_http_server.hpp"
#include "support/fake_app.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace us = app_lib::upload_session;
using upload_test::LoopbackHttpServer;
using upload_test::raw_response;
using upload_test::ReceivedRequest;

namespace {

constexpr const char* kNotASession = "URL is not a GCS upload session";
constexpr const char* kInvalid = "invalid upload session URL";

std::string validate(const std::string& url) {
  auto r = us::validate_upload_session_url(url);
  if (auto* e = std::get_if<std::string>(&r)) return "error: " + *e;
  return std::get<us::SessionUrl>(r).url;
}

TEST(ValidateUploadSessionUrl, AcceptsAndRefusesByTable) {
  const std::string base = "https://storage.googleapis.com/upload/storage/v1/b/bucket/o?uploadType=resumable&upload_id=X";
  struct Case {
    std::string url;
    std::string expected;  // the normalised URL, or "error: <message>"
  };
  const std::vector<Case> cases = {
      {base, base},
      {"https://storage.googleapis.com:443/upload/storage/v1/b/o?upload_id=X",
       "https://storage.googleapis.com/upload/storage/v1/b/o?upload_id=X"},
      {"HTTPS://STORAGE.GOOGLEAPIS.COM/upload/storage/v1/b/o", "https://storage.googleapis.com/upload/storage/v1/b/o"},
      {"https://Storage.GoogleApis.com/upload/storage/v1/", "https://storage.googleapis.com/upload/storage/v1/"},
      // Dot segments that stay inside the session path are resolved, and the resolved form is what is sent.
      {"https://storage.googleapis.com/upload/storage/v1/a/./b/../o", "https://storage.googleapis.com/upload/storage/v1/a/o"},
      {"https://storage.googleapis.com/upload/storage/v1/b#frag", "https://storage.googleapis.com/upload/storage/v1/b"},
      {"https://:@storage.googleapis.com/upload/storage/v1/b", "https://storage.googleapis.com/upload/storage/v1/b"},
      {"https://storage.googleapis.com:8443/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"http://storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https://user@storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https://:secret@storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https://user:secret@storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com/upload/storage/v2/b", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com/upload/storage/v1", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com/upload/storage/v1/../../x", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com/upload/storage/v1/%2e%2e/%2E%2E/x", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com/upload/storage/v1/.%2e/x", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com/upload/storage/v1/%2e./x", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com/upload/storage/v1/%2e%2e", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com\\upload\\storage\\v1\\..\\..\\x", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com.evil.example/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https://evil.example\\@storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https://evil.example/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"ftp://storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"garbage", std::string("error: ") + kInvalid},
      {"", std::string("error: ") + kInvalid},
      // A space in the path is encoded, as the URL standard does; what is checked and sent is the encoded form.
      {"https://storage.googleapis.com/upload/storage/v1/a b", "https://storage.googleapis.com/upload/storage/v1/a%20b"},
      {"https://storage.googleapis.com:99999/upload/storage/v1/b", std::string("error: ") + kInvalid},
  };
  for (const auto& c : cases) EXPECT_EQ(validate(c.url), c.expected) << c.url;
}

TEST(ValidateUploadSessionUrl, FormsTheUrlStandardAcceptsAreCheckedAndSentNormalised) {
  const std::string session = "https://storage.googleapis.com/upload/storage/v1/b/o?upload_id=X";
  struct Case {
    std::string url;
    std::string expected;  // the normalised URL, or "error: <message>"
  };
  const std::vector<Case> cases = {
      {" \t https://storage.googleapis.com/upload/storage/v1/b/o?upload_id=X \n", session},
      {std::string("\0\x1f", 2) + session + "\x01\x20", session},
      {"ht\ttps://storage.goog\nleapis.com/upload/sto\r\nrage/v1/b/o?upload\t_id=X", session},
      {"https:storage.googleapis.com/upload/storage/v1/b/o?upload_id=X", session},
      {"HTTPS:///storage.googleapis.com/upload/storage/v1/b/o?upload_id=X", session},
      {"https:\\\\storage.googleapis.com\\upload\\storage\\v1\\b\\o?upload_id=X", session},
      {"https:/\\/storage.googleapis.com/upload/storage/v1/b/o?upload_id=X#f", session},
      {"https://storage.googleapis.com\\upload/storage/v1\\b/o?upload_id=X", session},
      {"https://storage.googleapis%2Ecom/upload/storage/v1/b/o?upload_id=X", session},
      {"https://storage.googleapis.com/upload/storage/v1/{b}/\"o`<>?name=a b\"<>'&upload_id=X",
       "https://storage.googleapis.com/upload/storage/v1/%7Bb%7D/%22o%60%3C%3E?name=a%20b%22%3C%3E%27&upload_id=X"},
      {"https://storage.googleapis.com/upload/storage/v1/caf\xc3\xa9?n=\xc3\xa9\x7f",
       "https://storage.googleapis.com/upload/storage/v1/caf%C3%A9?n=%C3%A9%7F"},
      {"https://storage.googleapis.com/upload/storage/v1/%7e%2F?a=%zz", "https://storage.googleapis.com/upload/storage/v1/%7e%2F?a=%zz"},
      // Read the same way, these still name another host, path or port, or carry credentials.
      {"https:evil.example/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https:\\\\evil.example\\@storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https:user@storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https:storage.googleapis.com:444/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https://storage.googleapis.com./upload/storage/v1/b", std::string("error: ") + kNotASession},
      {"https:///storage.googleapis.com/upload/storage/v1\\..\\x", std::string("error: ") + kNotASession},
      {"\thttp:storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kNotASession},
      {" \t\n", std::string("error: ") + kInvalid},
      {"1https://storage.googleapis.com/upload/storage/v1/b", std::string("error: ") + kInvalid},
      {"https:", std::string("error: ") + kInvalid},
  };
  for (const auto& c : cases) EXPECT_EQ(validate(c.url), c.expected) << c.url;
}

TEST(ValidateUploadSessionUrl, BackslashesReadAsSlashesInThePathOnly) {
  EXPECT_EQ(validate("https://storage.googleapis.com\\upload\\storage\\v1\\b?q=a\\b"),
            "https://storage.googleapis.com/upload/storage/v1/b?q=a\\b");
}

TEST(ErrorChainText, JoinsCausesInOrder) {
  EXPECT_EQ(us::error_chain_text({"outer", {}}), "outer");
  EXPECT_EQ(us::error_chain_text({"outer", {"middle", "root"}}), "outer: middle: root");
}

TEST(ResponseJson, GroupsLowerCaseNamesInFirstOccurrenceOrderAndDropsBadValues) {
  us::HttpResponseHead head{201,
                            {{"X-A", "1"},
                             {"Set-Cookie", "a=1"},
                             {"x-a", "2"},
                             {"Bad", "caf\xc3\xa9"},
                             {"Tab", "a\tb"},
                             {"SET-COOKIE", "b=2"},
                             {"Bad", "ok"},
                             {"Ctl", "a\x7f"}}};
  EXPECT_EQ(us::detail::response_json(head).dump(),
            R"({"status":201,"headers":[["x-a","1"],["x-a","2"],["set-cookie","a=1"],["set-cookie","b=2"],)"
            R"(["bad","ok"],["tab","a\tb"]]})");
}

TEST(ResponseJson, LeavesOutNamesThatAreNotHttpTokens) {
  struct Case {
    std::string name;
    std::string reply_name;  // as the reply carries it; empty when left out
  };
  const std::vector<Case> cases = {
      {"X-Goog-Hash", "x-goog-hash"}, {"x!#$%&'*+-.^_`|~9", "x!#$%&'*+-.^_`|~9"}, {"Bad Name", ""},
      {"caf\xc3\xa9", ""},           {"\xff", ""},                                 {"x\x80y", ""},
      {"a/b", ""},                    {"x(y)", ""},                                 {"q\"", ""},
      {"a\tb", ""},                   {"", ""},                                     {"semi;colon", ""},
  };
  for (const auto& c : cases) {
    us::HttpResponseHead head{200, {{"Before", "1"}, {c.name, "v"}, {"After", "2"}}};
    std::string expected = R"({"status":200,"headers":[["before","1"],)";
    if (!c.reply_name.empty()) expected += "[" + ws::Json(c.reply_name).dump() + R"(,"v"],)";
    expected += R"(["after","2"]]})";
    EXPECT_EQ(us::detail::response_json(head).dump(), expected) << c.name;  // dump() throws on bytes that are not UTF-8
  }
}

// The command against a loopback server, through the same code as production with the endpoint swapped.
class UploadSessionRequest : public ::testing::Test {
 protected:
  void SetUp() override { state_ = make_state(us::upload_session_client_options()); }

  static std::shared_ptr<us::UploadSessionState> make_state(const us::HttpClientOptions& options) {
    auto built = us::build_http_client(options);
    auto state = std::make_shared<us::UploadSessionState>();
    state->client = std::get<std::shared_ptr<us::HttpClient>>(built);
    return state;
  }

  static us::detail::SessionEndpoint endpoint_for(std::uint16_t port) {
    return {"http", "127.0.0.1", std::to_string(port)};
  }

  static ws::CommandCall call(const std::string& url, const std::string& method, ws::InvokeBody body,
                              std::vector<std::pair<std::string, std::string>> extra = {}) {
    ws::CommandCall c;
    c.command = "upload_session_request";
    if (!url.empty()) c.headers.add("X-Session-Url", url);
    if (!method.empty()) c.headers.add("x-session-method", method);
    for (auto& [n, v] : extra) c.headers.add(n, v);
    c.body = std::move(body);
    return c;
  }

  std::variant<ws::OrderedJson, std::string> run(const ws::CommandCall& c, std::uint16_t port) {
    return us::detail::session_request(*state_, c, endpoint_for(port));
  }

  static std::string error_of(const std::variant<ws::OrderedJson, std::string>& r) {
    if (auto* e = std::get_if<std::string>(&r)) return *e;
    return "reply: " + std::get<ws::OrderedJson>(r).dump();
  }

  std::shared_ptr<us::UploadSessionState> state_;
};

TEST_F(UploadSessionRequest, RefusesBadCallsBeforeSending) {
  LoopbackHttpServer server([](const ReceivedRequest&) { return raw_response(200, "OK", {}); });
  const std::string url = server.base_url() + "/upload/storage/v1/b?upload_id=1";
  struct Case {
    ws::CommandCall call;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({call("", "PUT", ws::Bytes{}), "missing x-session-url"});
  cases.push_back({call(url + "\x01", "PUT", ws::Bytes{}), "missing x-session-url"});
  cases.push_back({call(url + "\xc3\xa9", "PUT", ws::Bytes{}), "missing x-session-url"});
  cases.push_back({call("::", "PUT", ws::Bytes{}), "invalid upload session URL"});
  cases.push_back({call(server.base_url() + "/upload/storage/v2/b", "PUT", ws::Bytes{}), kNotASession});
  cases.push_back({call(url, "", ws::Bytes{}), "missing x-session-method"});
  cases.push_back({call(url, "PUT\n", ws::Bytes{}), "missing x-session-method"});
  cases.push_back({call(url, "put", ws::Bytes{}), "unsupported upload session method put"});
  cases.push_back({call(url, "POST", ws::Bytes{}), "unsupported upload session method POST"});
  cases.push_back({call(url, " PUT", ws::Bytes{}), "unsupported upload session method  PUT"});
  cases.push_back({call(url, "PUT", ws::Json{{"a", 1}}), "upload session body must be raw bytes"});
  cases.push_back({call(url, "PUT", ws::Json("text")), "upload session body must be raw bytes"});
  cases.push_back({call(url, "PUT", ws::Bytes{}, {{"x-session-content-type", "text/plain\r\nX-Injected: 1"}}),
                   "error building request: invalid value for header Content-Type"});
  cases.push_back({call(url, "PUT", ws::Bytes{}, {{"x-session-content-range", "bytes */10\nX-Injected: 1"}}),
                   "error building request: invalid value for header Content-Range"});
  cases.push_back({call(url, "PUT", ws::Bytes{}, {{"x-session-content-type", "text/plain\rX-Injected: 1"}}),
                   "error building request: invalid value for header Content-Type"});
  cases.push_back({call(url, "PUT", ws::Bytes{}, {{"x-session-content-range", std::string("bytes */10\0x", 13)}}),
                   "error building request: invalid value for header Content-Range"});
  for (const auto& c : cases) EXPECT_EQ(error_of(run(c.call, server.port())), c.message) << c.message;
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(UploadSessionRequest, EmptyProbeSendsContentLengthZeroAndTheRange) {
  LoopbackHttpServer server([](const ReceivedRequest&) {
    return raw_response(308, "Resume Incomplete", {{"Range", "bytes=0-99"}, {"X-GUploader-UploadID", "abc"}});
  });
  auto c = call(server.base_url() + "/upload/storage/v1/b/o?upload_id=1", "PUT", ws::Json(nullptr),
                {{"X-Session-Content-Range", "bytes */1000"}, {"x-other", "ignored"}, {"x-session-extra", "ignored"}});
  auto reply = run(c, server.port());
  ASSERT_TRUE(std::holds_alternative<ws::OrderedJson>(reply)) << error_of(reply);
  EXPECT_EQ(std::get<ws::OrderedJson>(reply).dump(),
            R"({"status":308,"headers":[["range","bytes=0-99"],["x-guploader-uploadid","abc"],["content-length","0"]]})");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);  // the 308 is answered, not followed
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "PUT");
  EXPECT_EQ(r.target, "/upload/storage/v1/b/o?upload_id=1");
  EXPECT_EQ(r.header("content-length"), "0");
  EXPECT_EQ(r.header("content-range"), "bytes */1000");
  EXPECT_EQ(r.header("accept"), "*/*");
  EXPECT_EQ(r.header("content-type"), std::nullopt);
  EXPECT_EQ(r.header("expect"), std::nullopt);
  EXPECT_EQ(r.header("x-other"), std::nullopt);
  EXPECT_EQ(r.header("x-session-extra"), std::nullopt);
}

TEST_F(UploadSessionRequest, ChunkArrivesWithItsHeadersAndBytes) {
  LoopbackHttpServer server([](const ReceivedRequest&) { return raw_response(200, "OK", {}, "{\"name\":\"o\"}"); });
  ws::Bytes chunk(3 * 1024 * 1024 + 7);
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 31);
  auto c = call(server.base_url() + "/upload/storage/v1/b/o", "PUT", chunk,
                {{"x-session-content-type", "application/octet-stream"},
                 {"x-session-content-range", "bytes 0-3145734/3145735"}});
  auto reply = run(c, server.port());
  ASSERT_TRUE(std::holds_alternative<ws::OrderedJson>(reply)) << error_of(reply);
  EXPECT_EQ(std::get<ws::OrderedJson>(reply)["status"], 200);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("content-length"), std::to_string(chunk.size()));
  EXPECT_EQ(requests[0].header("content-type"), "application/octet-stream");
  EXPECT_EQ(requests[0].header("content-range"), "bytes 0-3145734/3145735");
  EXPECT_EQ(requests[0].header("expect"), std::nullopt);  // large bodies go without 100-continue
  EXPECT_EQ(requests[0].body, std::string(chunk.begin(), chunk.end()));
}

TEST_F(UploadSessionRequest, ReplyArrivesWithoutHeaderNamesThatAreNotTokens) {
  LoopbackHttpServer server([](const ReceivedRequest&) {
    return raw_response(308, "Resume Incomplete",
                        {{"Range", "bytes=0-9"}, {"X-\xff\xfe", "1"}, {"Bad Name", "2"}, {"X-Ok", "3"}});
  });
  auto reply = run(call(server.base_url() + "/upload/storage/v1/b/o", "PUT", ws::Bytes{1}), server.port());
  ASSERT_TRUE(std::holds_alternative<ws::OrderedJson>(reply)) << error_of(reply);
  EXPECT_EQ(std::get<ws::OrderedJson>(reply).dump(),
            R"({"status":308,"headers":[["range","bytes=0-9"],["x-ok","3"],["content-length","0"]]})");
}

TEST_F(UploadSessionRequest, ContentTypeAndRangeBytesOtherThanLineBreaksAndNulGoOutAsGiven) {
  LoopbackHttpServer server([](const ReceivedRequest&) { return raw_response(200, "OK", {}); });
  const std::vector<std::string> values = {
      "text/plain; name=\"caf\xc3\xa9\"", "\xff\xfe\x80", "a\x01\x7f\x1f\tb", "bytes 0-9/10 ", "",
  };
  for (const auto& value : values) {
    auto reply = run(call(server.base_url() + "/upload/storage/v1/b/o", "PUT", ws::Bytes{1},
                          {{"x-session-content-type", value}, {"x-session-content-range", value + "!"}}),
                     server.port());
    ASSERT_TRUE(std::holds_alternative<ws::OrderedJson>(reply)) << error_of(reply);
  }
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(requests[i].header("content-type"), values[i]) << i;
    EXPECT_EQ(requests[i].header("content-range"), values[i] + "!") << i;
  }
}

TEST_F(UploadSessionRequest, DeleteAndNonSuccessStatusesAreReplies) {
  LoopbackHttpServer server([](const ReceivedRequest& r) {
    return r.method == "DELETE" ? raw_response(499, "Client Closed Request", {}) : raw_response(503, "Busy", {});
  });
  const std::string url = server.base_url() + "/upload/storage/v1/b/o";
  EXPECT_EQ(error_of(run(call(url, "DELETE", ws::Bytes{}), server.port())),
            R"(reply: {"status":499,"headers":[["content-length","0"]]})");
  EXPECT_EQ(error_of(run(call(url, "PUT", ws::Bytes{1, 2}), server.port())),
            R"(reply: {"status":503,"headers":[["content-length","0"]]})");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "DELETE");
  EXPECT_EQ(requests[0].header("content-length"), "0");
}

TEST_F(UploadSessionRequest, RepeatedHeadersStayAdjacentAndRedirectsAreNotFollowed) {
  LoopbackHttpServer server([&](const ReceivedRequest& r) {
    if (r.target.find("elsewhere") != std::string::npos) return raw_response(200, "OK", {});
    return raw_response(302, "Found",
                        {{"Set-Cookie", "a=1"}, {"Location", "/upload/storage/v1/elsewhere"}, {"Set-Cookie", "b=2"}});
  });
  auto reply = run(call(server.base_url() + "/upload/storage/v1/b", "PUT", ws::Bytes{}), server.port());
  ASSERT_TRUE(std::holds_alternative<ws::OrderedJson>(reply)) << error_of(reply);
  EXPECT_EQ(std::get<ws::OrderedJson>(reply).dump(),
            R"({"status":302,"headers":[["set-cookie","a=1"],["set-cookie","b=2"],)"
            R"(["location","/upload/storage/v1/elsewhere"],["content-length","0"]]})");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(UploadSessionRequest, DotSegmentsAreResolvedBeforeSending) {
  LoopbackHttpServer server([](const ReceivedRequest&) { return raw_response(200, "OK", {}); });
  auto ok = run(call(server.base_url() + "/upload/storage/v1/a/%2e%2e/b?upload_id=1", "PUT", ws::Bytes{}),
                server.port());
  ASSERT_TRUE(std::holds_alternative<ws::OrderedJson>(ok)) << error_of(ok);
  EXPECT_EQ(error_of(run(call(server.base_url() + "/upload/storage/v1/../../x", "PUT", ws::Bytes{}), server.port())),
            kNotASession);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/upload/storage/v1/b?upload_id=1");
}

TEST_F(UploadSessionRequest, TheNormalisedUrlIsWhatIsSent) {
  LoopbackHttpServer server([](const ReceivedRequest&) { return raw_response(200, "OK", {}); });
  const std::string authority = "127.0.0.1:" + std::to_string(server.port());
  auto reply = run(call(" http:\\\\" + authority + "\\upload\\storage\\v1\\a b/{o}?name=\"x y\"#frag\t", "PUT",
                        ws::Bytes{}),
                   server.port());
  ASSERT_TRUE(std::holds_alternative<ws::OrderedJson>(reply)) << error_of(reply);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/upload/storage/v1/a%20b/%7Bo%7D?name=%22x%20y%22");
  EXPECT_EQ(requests[0].header("host"), authority);
}

TEST_F(UploadSessionRequest, ConnectionsAreReusedAcrossCalls) {
  LoopbackHttpServer server([](const ReceivedRequest&) { return raw_response(200, "OK", {}); });
  for (int i = 0; i < 5; ++i) {
    auto reply = run(call(server.base_url() + "/upload/storage/v1/b", "PUT", ws::Bytes{1}), server.port());
    ASSERT_TRUE(std::holds_alternative<ws::OrderedJson>(reply)) << error_of(reply);
  }
  EXPECT_EQ(server.requests().size(), 5u);
  EXPECT_EQ(server.connections(), 1u);
}

TEST_F(UploadSessionRequest, ConcurrentCallsShareTheClient) {
  LoopbackHttpServer server([](const ReceivedRequest& r) {
    return raw_response(200, "OK", {{"X-Size", std::to_string(r.body_size)}});
  });
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 4; ++round) {
        ws::Bytes body(static_cast<std::size_t>(1000 * (i + 1)), 7);
        auto reply = run(call(server.base_url() + "/upload/storage/v1/b", "PUT", body), server.port());
        results[i] = error_of(reply);
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(results[i], R"(reply: {"status":200,"headers":[["x-size",")" + std::to_string(1000 * (i + 1)) +
                              R"("],["content-length","0"]]})");
  EXPECT_EQ(server.requests().size(), 32u);
  EXPECT_LE(server.connections(), 16u);
}

TEST_F(UploadSessionRequest, RefusedConnectionGivesTheErrorChainWithoutTheUrl) {
  // A port that was just free: nothing listens there.
  std::uint16_t port;
  {
    LoopbackHttpServer probe([](const ReceivedRequest&) { return std::string(); });
    port = probe.port();
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/upload/storage/v1/b?upload_id=SECRET";
  auto message = error_of(run(call(url, "PUT", ws::Bytes{}), port));
  EXPECT_TRUE(message.starts_with("Couldn't connect to server: ")) << message;
  EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
  EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
  EXPECT_EQ(message.find("/upload/storage"), std::string::npos) << message;
}

TEST_F(UploadSessionRequest, TimeLimitBeforeTheHeadIsAnError) {
  auto quick = make_state({std::chrono::milliseconds(300)});
  LoopbackHttpServer server([](const ReceivedRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return raw_response(200, "OK", {});
  });
  auto r = us::detail::session_request(*quick, call(server.base_url() + "/upload/storage/v1/b", "PUT", ws::Bytes{}),
                                       endpoint_for(server.port()));
  auto message = error_of(r);
  EXPECT_TRUE(message.starts_with("Timeout was reached: ")) << message;
}

TEST_F(UploadSessionRequest, BodyCutShortAfterTheHeadStillReplies) {
  // Announces 100 bytes and sends 5: the body read runs into the time limit, after the head arrived.
  LoopbackHttpServer server([](const ReceivedRequest&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nX-A: 1\r\n\r\nshort");
  });
  auto quick = make_state({std::chrono::milliseconds(500)});
  auto r = us::detail::session_request(*quick, call(server.base_url() + "/upload/storage/v1/b", "PUT", ws::Bytes{}),
                                       endpoint_for(server.port()));
  EXPECT_EQ(error_of(r), R"(reply: {"status":200,"headers":[["content-length","100"],["x-a","1"]]})");
}

TEST(ManageUploadSessionState, RegistersOneSharedClient) {
  ws::test::FakeApp app;
  EXPECT_EQ(us::manage_upload_session_state(app), std::nullopt);
  auto state = app.state<us::UploadSessionState>();
  ASSERT_NE(state, nullptr);
  EXPECT_NE(state->client, nullptr);
  EXPECT_EQ(us::manage_upload_session_state(app), std::string("upload session state is already managed"));
}

TEST(UploadSessionRequestCommand, ProductionEndpointRefusesLoopback) {
  ws::test::FakeApp app;
  ASSERT_EQ(us::manage_upload_session_state(app), std::nullopt);
  ws::CommandCall c;
  c.headers.add("x-session-url", "http://127.0.0.1:9/upload/storage/v1/b");
  c.headers.add("x-session-method", "PUT");
  c.body = ws::Bytes{};
  auto r = us::upload_session_request(*app.state<us::UploadSessionState>(), c);
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_EQ(std::get<std::string>(r), kNotASession);
}

}  // namespace
