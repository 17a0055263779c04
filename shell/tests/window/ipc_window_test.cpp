// The IPC bridge in the real window: calls, events, channels, unknown commands and pages of other origins.
#include "support/shell_session.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <fstream>

namespace {

using ws::test::json;

// Two lowercase digits, high half first: 0x0a gives "0a". This has to match the
// toString(16).padStart(2, '0') form that the page script builds.
std::string fmt_hex(unsigned char b) {
  static const char* d = "0123456789abcdef";
  return {d[b >> 4], d[b & 15]};
}

// Each test gets its own display and home directory. The ShellSession is a local of the test body,
// so it is destroyed before both.
struct IpcWindow : ::testing::Test {
  ws::test::XDisplay display;
  ws::test::TempHome home;
};

TEST_F(IpcWindow, CallRoundTripAndEvents) {
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
  ASSERT_TRUE(shell.wait_loaded());
  // The script waits up to 100 times 20 ms for the first event, then unlistens, emits once more
  // and gives that second event 200 ms to show up wrongly. The payload mixes a closing script tag,
  // quotes, a fraction and null to test the escaping on the way back into the page.
  json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const out = {};
    out.version = await C.invoke('plugin:app|version');
    out.name = await C.invoke('plugin:app|name');
    out.identifier = await C.invoke('plugin:app|identifier');
    out.pending = await C.invoke('pending_local_file');
    const got = [];
    const stop = await C.listen('corvessa-test-event', (e) => got.push(e.payload));
    const payload = {text: '</script><script>window.__hit = 1</script>', quote: "\"');", n: [1, 2.5, null]};
    await C.invoke('plugin:event|emit', {event: 'corvessa-test-event', payload});
    for (let i = 0; i < 100 && got.length < 1; i++) await new Promise((ok) => setTimeout(ok, 20));
    await stop();
    await C.invoke('plugin:event|emit', {event: 'corvessa-test-event', payload: 'after unlisten'});
    await new Promise((ok) => setTimeout(ok, 200));
    out.got = got;
    out.sent = payload;
    out.hit = window.__hit === undefined;
    return out;
  )");
  // Compared literally, so this string has to change together with the application's version.
  EXPECT_EQ(r["version"], "1.243.1");
  EXPECT_EQ(r["name"], "Corvessa");
  EXPECT_EQ(r["identifier"], "chat.corvessa");
  // The session was started without a file argument, so no file is pending.
  EXPECT_TRUE(r["pending"].is_null());
  // Zero would mean the event did not arrive, two that the listener outlived stop(). The assertion
  // also guards the [0] access below.
  ASSERT_EQ(r["got"].size(), 1u) << r.dump();
  EXPECT_EQ(r["got"][0], r["sent"]);
  // The script stores true here when window.__hit is still undefined, so true means the embedded
  // script did not run.
  EXPECT_EQ(r["hit"], true) << "the payload must never run as script";
}

TEST_F(IpcWindow, UnknownAndRefusedCommandsReject) {
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home);
  ASSERT_TRUE(shell.wait_loaded());
  // The helper gives the rejection text, or null if the call succeeds. A null makes
  // get<std::string>() throw below, so a command that is wrongly accepted still fails the test.
  json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const rejected = async (cmd, args) => {
      try { await C.invoke(cmd, args); return null; } catch (e) { return typeof e === 'string' ? e : 'not a string'; }
    };
    return {
      caseDiffers: await rejected('Pending_local_file'),
      oneMore: await rejected('pending_local_files'),
      exit: await rejected('plugin:process|exit', {code: 0}),
      openPath: await rejected('plugin:opener|open_path', {path: '/etc/passwd'}),
      fileUrl: await rejected('plugin:opener|open_url', {url: 'file:///etc/passwd'}),
      clipboard: await rejected('plugin:clipboard-manager|read_text'),
      // Granted, but this build's endpoint is no reachable server, and no update was found to install or close.
      updateCheck: await rejected('plugin:updater|check'),
      updateInstall: await rejected('plugin:updater|download_and_install', {rid: 1}),
      closeUnknown: await rejected('plugin:resources|close', {rid: 1}),
      notSupported: await rejected('plugin:window|title'),
    };
  )");
  // Command names are case-sensitive, and the error repeats the name as it was sent.
  EXPECT_NE(r["caseDiffers"].get<std::string>().find("Pending_local_file"), std::string::npos);
  EXPECT_NE(r["caseDiffers"].get<std::string>().find("not found"), std::string::npos);
  EXPECT_NE(r["oneMore"].get<std::string>().find("not found"), std::string::npos);
  // These four get "not allowed", which keeps a refused command or argument apart from an unknown
  // name, reported as "not found".
  for (const char* k : {"exit", "openPath", "fileUrl", "clipboard"})
    EXPECT_NE(r[k].get<std::string>().find("not allowed"), std::string::npos) << k << ": " << r[k];
  EXPECT_EQ(r["updateCheck"], "Could not check for updates");
  // Resource ids come from earlier calls, and this session has created none, so id 1 refers to
  // nothing.
  EXPECT_EQ(r["updateInstall"], "resource id 1 is invalid");
  EXPECT_EQ(r["closeUnknown"], "resource id 1 is invalid");
  EXPECT_NE(r["notSupported"].get<std::string>().find("not supported"), std::string::npos);
}

TEST_F(IpcWindow, ChannelDeliversBytesThenJsonInOrder) {
  // A 3 MiB file read through read_local_file: raw chunks, then the JSON end marker, then the reply.
  auto file = home.root() / "Plan.DOCUMENT";
  // 3145745 bytes: three full chunks of 1048576 and a last one of 17, so the short final chunk is
  // covered too.
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // i * 131 alone repeats every 256 bytes and would make the full chunks identical. The i / 4099
  // term shifts the pattern: byte 0 is 0 but byte 1048576 is 255, so chunks delivered in the wrong
  // order change the hash.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the shell starts.
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::string hex;
  for (auto b : digest) hex += fmt_hex(b);

  // Passing the path on the command line is what makes it the pending file.
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home, {file.string()});
  ASSERT_TRUE(shell.wait_loaded());
  // Channel messages and the reply go into one log, so their relative order can be checked. The
  // chunks are joined in arrival order and hashed in the page, which avoids sending 3 MiB back
  // through the test connection.
  json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const file = await C.invoke('pending_local_file');
    const log = [];
    const chunks = [];
    const ch = new C.Channel((m) => {
      if (m instanceof ArrayBuffer) { chunks.push(new Uint8Array(m)); log.push('bytes:' + m.byteLength); }
      else log.push('json:' + JSON.stringify(m));
    });
    const reply = await C.invoke('read_local_file', {id: file.id, readId: 'read-1', onChunk: ch});
    log.push('reply:' + JSON.stringify(reply));
    const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const c of chunks) { all.set(c, at); at += c.length; }
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', all));
    return {file, log, sha: Array.from(digest).map((b) => b.toString(16).padStart(2, '0')).join('')};
  )");
  // The page learns an id and the bare file name, not the directory.
  EXPECT_EQ(r["file"], json({{"id", 1}, {"name", "Plan.DOCUMENT"}}));
  // The null message marks the end of the data, and the command's own reply must come after
  // everything sent on the channel.
  EXPECT_EQ(r["log"], json({"bytes:1048576", "bytes:1048576", "bytes:1048576", "bytes:17", "json:null", "reply:null"}));
  EXPECT_EQ(r["sha"], hex);
}

// A loopback HTTP server with one page.
class PageServer {
 public:
  PageServer() {
    fd_ = ws::test::listen_loopback(port_);
    // Serves one connection at a time and does not parse the request, so every path gets the same
    // page.
    thread_ = std::thread([this] {
      for (;;) {
        int c = accept(fd_, nullptr, nullptr);
        // A failed accept ends the thread. The flag covers a connection that comes in during
        // shutdown, which is closed without an answer.
        if (c < 0 || stop_) {
          if (c >= 0) close(c);
          return;
        }
        char buf[4096];
        (void)!read(c, buf, sizeof buf);
        std::string body = "<!doctype html><title>remote</title><p>remote page</p>";
        std::string resp = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body;
        (void)!write(c, resp.data(), resp.size());
        close(c);
      }
    });
  }
  ~PageServer() {
    // The order matters: the flag is set before the thread can wake, and shutdown() wakes an
    // accept() that is already blocked, which close() alone does not do on Linux. The join must
    // happen before thread_ is destroyed, or the program terminates.
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(IpcWindow, LoopbackHttpPageIsRefusedEveryCommand) {
  auto file = home.root() / "Plan.DOCUMENT";
  // Gives the shell a real pending file, so the remote page's calls have something to reach.
  std::ofstream(file) << "secret";
  PageServer server;
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home, {file.string()});
  ASSERT_TRUE(shell.wait_loaded());
  shell.navigate(server.url());
  // Waits for the remote address itself, so the script cannot run in the local page that was
  // loaded before.
  ASSERT_TRUE(shell.wait_loaded(server.url()));
  // Tries each command in three ways: the script message handler, a raw invoke request and a JSON
  // call request. The id 1 in the arguments is the pending file's real id, so a call that got
  // through would hit that file.
  json r = shell.run_async(R"(
    const out = {bridge: typeof window.__CORVESSA__};
    const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.corvessa;
    out.results = {};
    for (const cmd of ['pending_local_file', 'current_local_file', 'acknowledge_local_file', 'read_local_file',
                       'cancel_local_file_read', 'upload_session_request', 'show_desktop_notification',
                       'request_desktop_notification_permission', 'plugin:app|version', 'plugin:window|show',
                       'plugin:opener|open_url', 'plugin:event|listen']) {
      let via = 'none';
      if (handler) {
        const reply = await handler.postMessage({t: 'guessed', cmd, args: '{"id":1,"url":"https://x.test/"}',
                                                 headers: [], channels: []});
        via = reply && reply.ok === false ? 'refused' : 'ANSWERED ' + JSON.stringify(reply);
      }
      let raw;
      try {
        const r = await fetch('corvessa://ipc/invoke?t=guessed&c=' + encodeURIComponent(cmd),
                              {method: 'POST', body: new Uint8Array([1])});
        raw = 'status ' + r.status + ' ' + (await r.text());
      } catch (e) {
        raw = 'failed';
      }
      let call;
      try {
        const r = await fetch('corvessa://ipc/call?t=guessed',
                              {method: 'POST', body: JSON.stringify({cmd, args: '{"id":1}', headers: [], channels: []})});
        call = 'status ' + r.status + ' ' + (await r.text());
      } catch (e) {
        call = 'failed';
      }
      out.results[cmd] = {via, raw, call};
    }
    return out;
  )");
  EXPECT_EQ(r["bridge"], "undefined");
  for (auto& [cmd, res] : r["results"].items()) {
    std::string via = res["via"].get<std::string>(), raw = res["raw"].get<std::string>();
    // "none" means the page has no message handler at all; "refused" means the handler answered
    // with ok set to false.
    EXPECT_TRUE(via == "refused" || via == "none") << cmd << ": " << via;
    // "failed" means fetch itself threw; otherwise the body has to say forbidden. The status is
    // part of the text, so a failure message shows it.
    EXPECT_TRUE(raw == "failed" || raw.find("forbidden") != std::string::npos) << cmd << ": " << raw;
    std::string call = res["call"].get<std::string>();
    EXPECT_TRUE(call == "failed" || call.find("forbidden") != std::string::npos) << cmd << ": " << call;
  }
  // Nothing happened on the shell's side: the file is still pending for the local page.
  shell.navigate("corvessa://app/");
  ASSERT_TRUE(shell.wait_loaded());
  json pending = shell.run_async("return await window.__CORVESSA__.invoke('pending_local_file');");
  // The same id and name as before the remote page ran its calls, so acknowledge_local_file and
  // read_local_file did not use up the file.
  EXPECT_EQ(pending, json({{"id", 1}, {"name", "Plan.DOCUMENT"}}));
}

}  // namespace
