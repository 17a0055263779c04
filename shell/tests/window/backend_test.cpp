// The GTK backend on its own (no shell modules): start-up order, the hidden main window, failures that end the
// program, and the thread pools. Each case runs in a child process with its own display.
#include "support/fake_app.hpp"
#include "support/shell_session.hpp"
#include "window_shell/assets.hpp"
#include "window_shell/core.hpp"
#include "window_shell/gtk_app.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {
std::string g_self;
// Set in a case process whose channel server must fail to start: its bind to a system-picked loopback port is
// refused, while the automation server's fixed port still binds.
bool g_refuse_any_port_bind = false;
}  // namespace

extern "C" int bind(int fd, const sockaddr* addr, socklen_t len) {
  using Bind = int (*)(int, const sockaddr*, socklen_t);
  static Bind real = reinterpret_cast<Bind>(dlsym(RTLD_NEXT, "bind"));
  if (g_refuse_any_port_bind && addr && addr->sa_family == AF_INET &&
      reinterpret_cast<const sockaddr_in*>(addr)->sin_port == 0) {
    errno = EADDRNOTAVAIL;
    return -1;
  }
  return real(fd, addr, len);
}

namespace {

ws::AppContext test_context() {
  ws::AppContext ctx;
  ctx.product_name = "Corvessa";
  ctx.identifier = "chat.corvessa.backend-test";
  ctx.names = ws::test::product_names();
  ws::WindowConfig w;
  w.label = "main";
  w.title = "Corvessa";
  w.url = "index.html";
  w.width = 1460;
  w.height = 960;
  w.min_width = 800;
  w.min_height = 600;
  ctx.windows.push_back(w);
  return ctx;
}

struct Order : ws::Plugin {
  std::string n;
  explicit Order(std::string name) : n(std::move(name)) {}
  std::string name() const override { return n; }
  std::optional<std::string> setup(ws::AppHandle&, const ws::AppContext&) override {
    std::fprintf(stderr, "[setup %s]", n.c_str());
    return std::nullopt;
  }
  void on_window_created(ws::AppHandle&, ws::Window& w) override {
    std::fprintf(stderr, "[%s saw %s created, visible=%d]", n.c_str(), w.label().c_str(), w.is_visible() ? 1 : 0);
  }
};

// Runs one case in a child process (this program with --case=NAME) and gives its exit code and stderr. The
// child's stderr goes to a file: WebKit's helper processes outlive it and would hold a pipe open.
struct Outcome {
  int code = -1;
  std::string err;
};

struct Backend : ::testing::Test {
  ws::test::XDisplay display;
  ws::test::TempHome home;

  Outcome run_case(const std::string& name, bool with_display = true) {
    auto env = home.env();
    env["DISPLAY"] = with_display ? display.name() : "";
    auto log = home.root() / (name + ".err");
    std::string cmd;
    for (auto& [k, v] : env) cmd += k + "='" + v + "' ";
    if (!with_display) cmd += "DISPLAY= ";
    cmd += "timeout 60 '" + g_self + "' --case=" + name + " 2>'" + log.string() + "' >/dev/null";
    int status = std::system(cmd.c_str());
    Outcome out;
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    out.err = ss.str();
    return out;
  }
};

#define EXPECT_CASE(NAME, CODE, PATTERN, ...)                                              \
  do {                                                                                     \
    auto outcome = run_case(NAME, ##__VA_ARGS__);                                          \
    EXPECT_EQ(outcome.code, CODE) << outcome.err;                                          \
    EXPECT_TRUE(std::regex_search(outcome.err, std::regex(PATTERN))) << outcome.err;       \
  } while (0)

int case_order() {
  {
    ws::Builder b;
    b.plugin(std::make_shared<Order>("first"));
    b.plugin(std::make_shared<Order>("second"));
    b.setup([](ws::AppHandle& app) -> std::optional<std::string> {
      auto w = app.window("main");
      auto [width, height] = w->size();
      std::fprintf(stderr, "[hook visible=%d %ux%u]", w->is_visible() ? 1 : 0, width, height);
      app.exit(7);
      return std::nullopt;
    });
    return ws::gtk::run_app(b.take(), test_context(), {});
  }
}

int case_setup_error() {
  {
    ws::Builder b;
    b.setup([](ws::AppHandle&) { return std::optional<std::string>("notification manager unavailable"); });
    return ws::gtk::run_app(b.take(), test_context(), {});
  }
}

struct Dup {};
struct Failing : ws::Plugin {
  std::string name() const override { return "single-instance"; }
  std::optional<std::string> setup(ws::AppHandle&, const ws::AppContext&) override { return "lock busy"; }
};

int case_duplicate_state() {
  ws::Builder b;
  b.manage(std::make_shared<Dup>());
  b.manage(std::make_shared<Dup>());
  return ws::gtk::run_app(b.take(), test_context(), {});
}

int case_plugin_error() {
  ws::Builder b;
  b.plugin(std::make_shared<Failing>());
  return ws::gtk::run_app(b.take(), test_context(), {});
}

// A plugin that ends the program while starting (a second launch handing over does that).
struct Leaving : ws::Plugin {
  std::string name() const override { return "single-instance"; }
  std::optional<std::string> setup(ws::AppHandle& app, const ws::AppContext&) override {
    app.exit(0);
    return std::nullopt;
  }
};

int case_exit_while_starting() {
  ws::Builder b;
  b.plugin(std::make_shared<Leaving>());
  b.setup([](ws::AppHandle&) -> std::optional<std::string> {
    std::fprintf(stderr, "[setup ran]");
    return std::nullopt;
  });
  return ws::gtk::run_app(b.take(), test_context(), {});
}

// A shell whose commands exercise the transport itself, driven through WebKitWebDriver ("--automation").
std::atomic<int> g_stream_outcome{0};  // 0 running or not started, 1 every send succeeded, 2 a send failed

bool echo_handler(ws::AppHandle& app, ws::CommandCall& call) {
  if (call.command == "echo_raw") {
    const auto* bytes = std::get_if<ws::Bytes>(&call.body);
    ws::Json headers = ws::Json::array();
    for (auto& [n, v] : call.headers.entries()) headers.push_back({n, v});
    call.resolver.resolve_value(ws::Json{{"raw", bytes != nullptr},
                                         {"bytes", bytes ? ws::Json(*bytes) : ws::Json()},
                                         {"headers", headers},
                                         {"type", call.headers.get("x-session-content-type").value_or("")}});
    return true;
  }
  if (call.command == "echo_json") {
    call.resolver.resolve_value(ws::Json{{"args", std::get<ws::Json>(call.body)}, {"origin", call.origin},
                                         {"window", call.window_label}});
    return true;
  }
  if (call.command == "stream" || call.command == "stream_until_gone") {
    bool forever = call.command == "stream_until_gone";
    app.spawn_async([call, forever]() mutable {
      auto found = ws::command_channel_arg(call, "onChunk");
      if (!found) return call.resolver.reject(found.error());
      auto channel = *found;
      int n = std::get<ws::Json>(call.body).value("n", 0);
      for (int i = 0; forever || i < n; ++i) {
        std::uint8_t chunk[3] = {static_cast<std::uint8_t>(i), 0xff, 0x00};
        if (!channel->send_bytes(chunk) || !channel->send_json(ws::Json{{"i", i}})) {
          g_stream_outcome = 2;
          return call.resolver.reject("Could not deliver");
        }
      }
      g_stream_outcome = 1;
      call.resolver.resolve_value(ws::Json(2 * n));
    });
    return true;
  }
  if (call.command == "stream_outcome") {
    call.resolver.resolve_value(ws::Json(g_stream_outcome.load()));
    return true;
  }
  return false;
}

int case_transport() {
  ws::Builder b;
  b.invoke_handler(echo_handler);
  b.setup([](ws::AppHandle& app) -> std::optional<std::string> { return app.window("main")->show(); });
  auto ctx = test_context();
  ctx.assets = &ws::embedded_assets();
  return ws::gtk::run_app(b.take(), std::move(ctx), {.automation = true});
}

int case_no_channel_server() {
  g_refuse_any_port_bind = true;
  return case_transport();
}

int case_pools() {
  {
    ws::Builder b;
    b.setup([](ws::AppHandle& app) -> std::optional<std::string> {
      auto main_id = std::this_thread::get_id();
      // Posted from the main thread, work still waits for the loop.
      auto ran = std::make_shared<bool>(false);
      app.run_on_main([ran] { *ran = true; });
      std::fprintf(stderr, "[posted work ran %s]", *ran ? "inline" : "later");
      app.spawn_async([&app, main_id] {
        auto async_id = std::this_thread::get_id();
        app.spawn_blocking([&app, main_id, async_id] {
          auto blocking_id = std::this_thread::get_id();
          app.run_on_main([&app, main_id, async_id, blocking_id] {
            bool ok = std::this_thread::get_id() == main_id && async_id != main_id && blocking_id != main_id &&
                      blocking_id != async_id;
            std::fprintf(stderr, "[threads %s]", ok ? "ok" : "wrong");
            app.exit(ok ? 3 : 4);
          });
        });
      });
      return std::nullopt;
    });
    return ws::gtk::run_app(b.take(), test_context(), {});
  }
}

TEST_F(Backend, PluginsStartThenTheHiddenWindowThenSetup) {
  EXPECT_CASE("order", 7, R"(\[setup first\]\[setup second\]\[first saw main created, visible=0\]\[second saw main created, visible=0\])"
              R"(\[hook visible=0 1460x960\])");
}

TEST_F(Backend, SetupErrorEndsTheProgram) {
  EXPECT_CASE("setup_error", 1, "Failed to setup app: notification manager unavailable");
}

TEST_F(Backend, BuildErrorsEndTheProgramBeforeTheDisplayIsOpened) {
  // No display at all: a build failure must be reported without one.
  EXPECT_CASE("duplicate_state", 1, "error while building application: state of type .* is already managed", false);
  EXPECT_CASE("plugin_error", 1, "error while building application: plugin single-instance .*lock busy", false);
}

TEST_F(Backend, APluginEndingTheProgramWhileStartingOpensNoDisplay) {
  auto outcome = run_case("exit_while_starting", false);
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.err.find("setup ran"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.err.find("display"), std::string::npos) << outcome.err;
}

TEST_F(Backend, RawBodiesAndHeadersArriveUnchanged) {
  ws::test::ShellSession shell(g_self, display, home, {"--case=transport"});
  ASSERT_TRUE(shell.wait_loaded());
  ws::test::json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const bytes = new Uint8Array(256);
    for (let i = 0; i < 256; i++) bytes[i] = i;
    return {
      raw: await C.invoke('echo_raw', bytes, {headers: {'X-Session-Content-Type': 'video/mp4', 'x-a': 'é &?=#'}}),
      empty: await C.invoke('echo_raw', new Uint8Array(0)),
      json: await C.invoke('echo_json', {readId: 'r', nested: {list: [1, 'two', null]}}),
    };
  )");
  ws::test::json expected_bytes = ws::test::json::array();
  for (int i = 0; i < 256; ++i) expected_bytes.push_back(i);
  EXPECT_EQ(r["raw"]["raw"], true);
  EXPECT_EQ(r["raw"]["bytes"], expected_bytes);
  EXPECT_EQ(r["raw"]["headers"], ws::test::json::parse(R"([["X-Session-Content-Type","video/mp4"],["x-a","é &?=#"]])"));
  EXPECT_EQ(r["raw"]["type"], "video/mp4") << "header names compare without case";
  EXPECT_EQ(r["empty"]["raw"], true);
  EXPECT_EQ(r["empty"]["bytes"], ws::test::json::array());
  EXPECT_EQ(r["json"]["args"], ws::test::json::parse(R"({"readId":"r","nested":{"list":[1,"two",null]}})"));
  EXPECT_EQ(r["json"]["origin"], "corvessa://app");
  EXPECT_EQ(r["json"]["window"], "main");
}

// Whatever bytes a page puts in a call's name, arguments or headers, the call gets exactly one answer: a reply
// envelope, or a 400 for a body that is not a JSON object. The page's token is read off the bridge's own fetch.
TEST_F(Backend, EveryCallGetsOneReplyWhateverItsBytes) {
  ws::test::ShellSession shell(g_self, display, home, {"--case=transport"});
  ASSERT_TRUE(shell.wait_loaded());
  ws::test::json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const realFetch = window.fetch;
    let token = null;
    window.fetch = (url, init) => {
      const m = /[?&]t=([^&]*)/.exec(String(url));
      if (m) token = m[1];
      return realFetch(url, init);
    };
    await C.invoke('echo_json', {});
    window.fetch = realFetch;
    if (!token) return {error: 'no token seen'};

    let seed = 0x2545f491;
    const rand = (n) => {  // mulberry32: the same cases every run
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) % n;
    };
    const randomBytes = (max) => Array.from({length: rand(max + 1)}, () => rand(256));
    const pct = (bytes) => bytes.map((b) => '%' + b.toString(16).padStart(2, '0')).join('');
    const units = [0, 0x22, 0x5c, 0x7f, 0xe9, 0xd800, 0xdc00, 0xfffd, 0xffff];
    const randomText = (max) =>
      String.fromCharCode(...Array.from({length: rand(max + 1)}, () => (rand(3) ? rand(128) : units[rand(units.length)])));

    const verdict = async (request) => {
      const answer = (async () => {
        const res = await request();
        const text = await res.text();
        if (res.status === 400) return 'refused';
        if (res.status !== 200) return 'status ' + res.status + ': ' + text;
        const e = JSON.parse(text);
        const shaped = typeof e.ok === 'boolean' && (e.ok ? typeof e.value === 'string' : typeof e.error === 'string');
        return shaped ? (e.ok ? 'value' : 'error:' + e.error) : 'malformed ' + text;
      })().catch((e) => 'failed: ' + e);
      const late = new Promise((ok) => setTimeout(() => ok('no answer'), 15000));
      return Promise.race([answer, late]);
    };
    const invokeRaw = (name, headers, body) => verdict(() =>
      realFetch(`corvessa://ipc/invoke?t=${token}&c=${name}&h=${headers}`, {method: 'POST', body: new Uint8Array(body)}));
    const call = (body) => verdict(() => realFetch(`corvessa://ipc/call?t=${token}`, {method: 'POST', body}));

    const names = ['%FF', '%C3%28', '%ED%A0%80', '%F4%90%80%80', '%C0%AF', '%E9', '%00', 'echo%FF_raw', 'caf%C3%A9'];
    const named = Object.fromEntries(await Promise.all(names.map(async (n) => [n, await invokeRaw(n, '%5B%5D', [])])));
    const tally = {};
    const odd = [];
    const note = (what, v) => {
      const kind = v.startsWith('error:') ? 'error' : v;
      tally[kind] = (tally[kind] || 0) + 1;
      if (!['value', 'error', 'refused'].includes(kind)) odd.push(what + ' -> ' + v);
    };
    const pending = [];
    for (let i = 0; i < 240; i++) {
      const name = pct(randomBytes(10)), headers = rand(2) ? pct(randomBytes(24))
        : encodeURIComponent('[["') + pct(randomBytes(6)) + encodeURIComponent('","') + pct(randomBytes(6)) + encodeURIComponent('"]]');
      pending.push(invokeRaw(name, headers, randomBytes(32)).then((v) => note('invoke c=' + name + ' h=' + headers, v)));
      const body = rand(4) === 0 ? new Uint8Array(randomBytes(40))
        : JSON.stringify({cmd: randomText(8), args: rand(2) ? randomText(12) : JSON.stringify({k: randomText(6)}),
                          headers: [[randomText(5), randomText(5)]], channels: []});
      pending.push(call(body).then((v) => note('call ' + JSON.stringify(String(body)), v)));
      if (pending.length >= 40) await Promise.all(pending.splice(0));
    }
    await Promise.all(pending);
    return {named, tally, odd: odd.slice(0, 10), after: await C.invoke('echo_json', {still: 'answering'})};
  )");
  ASSERT_FALSE(r.contains("error")) << r.dump();
  for (auto& [name, verdict] : r["named"].items()) {
    const std::string v = verdict.get<std::string>();
    if (name == "caf%C3%A9") {
      EXPECT_EQ(v, "error:command café not found");
      continue;
    }
    EXPECT_TRUE(v.starts_with("error:command ") && v.ends_with(" not found")) << name << ": " << v;
    if (name != "%00") {
      EXPECT_NE(v.find("\xEF\xBF\xBD"), std::string::npos) << name << ": " << v;  // U+FFFD
    }
  }
  EXPECT_TRUE(r["odd"].empty()) << r["odd"].dump(1);
  EXPECT_EQ(r["tally"].value("error", 0) + r["tally"].value("value", 0) + r["tally"].value("refused", 0), 480)
      << r["tally"].dump();
  EXPECT_EQ(r["after"]["args"], ws::test::json({{"still", "answering"}}));
}

TEST_F(Backend, ChannelMessagesArriveInOrderBeforeTheReplyAndFailOnceThePageIsGone) {
  ws::test::ShellSession shell(g_self, display, home, {"--case=transport"});
  ASSERT_TRUE(shell.wait_loaded());
  ws::test::json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const log = [];
    const ch = new C.Channel((m) => log.push(m instanceof ArrayBuffer ? Array.from(new Uint8Array(m)) : m));
    const reply = await C.invoke('stream', {onChunk: ch, n: 40});
    const unused = new C.Channel(() => log.push('unexpected'));
    await C.invoke('echo_json', {onChunk: unused});  // a channel no command takes closes with the call
    return {reply, log, count: log.length};
  )");
  EXPECT_EQ(r["reply"], 80);
  ASSERT_EQ(r["count"], 80);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(r["log"][2 * i], ws::test::json::array({i, 255, 0})) << i;
    EXPECT_EQ(r["log"][2 * i + 1], ws::test::json({{"i", i}})) << i;
  }
  // A sender streaming to a page that goes away fails instead of waiting forever.
  shell.execute(R"(
    const C = window.__CORVESSA__;
    window.__received = 0;
    window.__slow = new C.Channel(() => { window.__received++; });
    C.invoke('stream_until_gone', {onChunk: window.__slow}).catch(() => {});
    return 0;)");
  // Navigate away only once messages flow.
  ASSERT_TRUE(ws::test::wait_until([&] { return shell.execute("return window.__received;").get<int>() > 0; }));
  shell.navigate("corvessa://app/");
  ASSERT_TRUE(shell.wait_loaded());
  int outcome = 0;
  EXPECT_TRUE(ws::test::wait_until([&] {
    outcome = shell.run_async("return await window.__CORVESSA__.invoke('stream_outcome');").get<int>();
    return outcome != 0;
  }));
  EXPECT_EQ(outcome, 2);
}

// The channel endpoint, posted to the way the bridge does, with the run's token taken from the bridge's own request.
constexpr const char* kChannelsRequest = R"(
    const C = window.__CORVESSA__;
    const realFetch = window.fetch;
    let token = null;
    window.fetch = (url, init) => {
      const m = /[?&]t=([0-9a-f]+)/.exec(String(url));
      if (m) token = m[1];
      return realFetch(url, init);
    };
    await C.invoke('echo_json', {});
    window.fetch = realFetch;
    const post = async (body) => {
      const r = await fetch(`corvessa://ipc/channels?t=${token}`, {method: 'POST', body});
      return {status: r.status, text: await r.text()};
    };
    return {
      empty: await post('{"channels":[]}'),
      notIds: await post('{"channels":["x"]}'),
      call: await C.invoke('echo_json', {onChunk: new C.Channel(() => {})}).then(() => 'resolved', (e) => String(e)),
      after: await C.invoke('echo_json', {n: 1}),
    };
  )";

TEST_F(Backend, ChannelEndpointAnswersUnavailableWhenTheServerCannotStart) {
  ws::test::ShellSession shell(g_self, display, home, {"--case=no_channel_server"});
  ASSERT_TRUE(shell.wait_loaded());
  ws::test::json r = shell.run_async(kChannelsRequest);
  for (const char* k : {"empty", "notIds"}) {
    EXPECT_EQ(r[k]["status"], 503) << k << ": " << r[k];
    EXPECT_EQ(r[k]["text"], "channels unavailable") << k;
  }
  EXPECT_EQ(r["call"], "no reply from the shell");
  EXPECT_EQ(r["after"]["args"], ws::test::json({{"n", 1}})) << "the shell still answers calls";
}

TEST_F(Backend, ChannelEndpointNamesTheServerWhenItRuns) {
  ws::test::ShellSession shell(g_self, display, home, {"--case=transport"});
  ASSERT_TRUE(shell.wait_loaded());
  ws::test::json r = shell.run_async(kChannelsRequest);
  for (const char* k : {"empty", "notIds"}) {
    EXPECT_EQ(r[k]["status"], 200) << k << ": " << r[k];
    auto url = ws::test::json::parse(r[k]["text"].get<std::string>())["url"].get<std::string>();
    EXPECT_TRUE(std::regex_match(url, std::regex(R"(ws://127\.0\.0\.1:[0-9]+/channel/main/)"))) << url;
  }
  EXPECT_EQ(r["call"], "resolved");
}

TEST_F(Backend, PoolsAreSeparateAndWorkReturnsToTheMainThread) {
  EXPECT_CASE("pools", 3, R"(\[posted work ran later\]\[threads ok\])");
}

}  // namespace

int main(int argc, char** argv) {
  g_self = argv[0];
  for (int i = 1; i < argc; ++i) {  // WebDriver puts "--automation" first
    std::string arg = argv[i];
    if (arg == "--case=order") return case_order();
    if (arg == "--case=setup_error") return case_setup_error();
    if (arg == "--case=duplicate_state") return case_duplicate_state();
    if (arg == "--case=plugin_error") return case_plugin_error();
    if (arg == "--case=pools") return case_pools();
    if (arg == "--case=transport") return case_transport();
    if (arg == "--case=no_channel_server") return case_no_channel_server();
    if (arg == "--case=exit_while_starting") return case_exit_while_starting();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
