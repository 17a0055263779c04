#include "support/shell_session.hpp"

#include <gtest/gtest.h>

using ws::test::json;

namespace {

// Calls the command from the page with a raw body and request headers; returns the reply or {"error": message}.
constexpr const char* kRequest = R"(
  const [body, headers] = args;
  try {
    const bytes = body === null ? new Uint8Array(0) : new TextEncoder().encode(body);
    return await window.__CORVESSA__.invoke('upload_session_request', bytes, { headers });
  } catch (e) {
    return { error: String(e && e.message ? e.message : e) };
  }
)";

constexpr const char* kJsonBody = R"(
  try {
    return await window.__CORVESSA__.invoke('upload_session_request', { a: 1 }, { headers: args[0] });
  } catch (e) {
    return { error: String(e && e.message ? e.message : e) };
  }
)";

TEST(UploadSessionWindow, ThePageReachesTheCommandWithItsHeadersAndBody) {
  ws::test::XDisplay display;
  ws::test::TempHome home;
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
  ASSERT_TRUE(shell.wait_loaded());

  const std::string session = "https://storage.googleapis.com/upload/storage/v1/b/x/o?upload_id=1";
  struct Case {
    json body;
    json headers;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"abc", json::object({{"x-session-method", "PUT"}}), "missing x-session-url"},
      {"abc", {{"X-Session-Url", "http://127.0.0.1:1/upload/storage/v1/b"}, {"x-session-method", "PUT"}},
       "URL is not a GCS upload session"},
      {"abc", {{"x-session-url", "https://storage.googleapis.com/upload/storage/v1/../../x"}, {"x-session-method", "PUT"}},
       "URL is not a GCS upload session"},
      {"abc", {{"x-session-url", "not a url"}, {"x-session-method", "PUT"}}, "invalid upload session URL"},
      {nullptr, {{"x-session-url", session}}, "missing x-session-method"},
      {nullptr, {{"x-session-url", session}, {"x-session-method", "put"}}, "unsupported upload session method put"},
  };
  for (const auto& c : cases) {
    auto reply = shell.run_async(kRequest, json::array({c.body, c.headers}));
    EXPECT_EQ(reply, json({{"error", c.message}})) << c.headers.dump();
  }
  auto json_body = shell.run_async(kJsonBody, json::array({{{"x-session-url", session}, {"x-session-method", "PUT"}}}));
  EXPECT_EQ(json_body, json({{"error", "upload session body must be raw bytes"}}));
}

}  // namespace
