// The updater's commands through a fake app against a loopback server: check, the download with its reports, the
// verified install that replaces the program file, and the refusals that leave it untouched.
#include "updater.hpp"

#include "support/fake_app.hpp"
#include "support/fake_channel.hpp"
#include "upload_session/loopback_http_server.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;
namespace ms = ws::updater::minisign;
using upload_test::LoopbackHttpServer;
using upload_test::raw_response;

// An invented key, given both to the plugin and to the served manifest, so these tests do not
// depend on the platform they are built for.
constexpr const char* kPlatform = "test-platform";

// Unchecked: a missing fixture yields an empty string and shows up later as a failed expectation.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(UPDATER_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The manifest's signature and the configured key are both base64 of a whole file. That also keeps
// the line breaks of those files out of the JSON text built by hand below.
std::string b64(const std::string& s) { return ms::base64_encode({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}); }

// Owns one command call and its answer. reply stays empty until the resolver runs, which lets
// call() tell an unanswered command from a failed one.
struct Call {
  std::optional<ws::InvokeReply> reply;
  ws::CommandCall call;
};

// What the update server serves: the manifest's version and the file (fixtures/payload.bin unless changed).
struct Served {
  std::string version = "1.244.0";
  std::string file = fixture("payload.bin");
  std::string signature = fixture("payload.bin.minisig");
};

// Each test gets its own folder with a stand-alone program file, a server on a free port and a
// plugin aimed at both. Tests change `served`, issue commands through call(), and then look at the
// reply, the channel's messages and the folder.
class Updater : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's folders.
    dir_ = fs::temp_directory_path() / ("updater-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    program_ = dir_ / "corvessa";
    std::ofstream(program_) << "the installed program";
    // A deliberately unusual mode, so a later test can tell whether the replaced file kept it.
    fs::permissions(program_, fs::perms(0750));
    // Runs on the server's threads and builds the manifest anew for each request, so a change to
    // `served` takes effect at the next command. Tests must change it only between calls, as
    // nothing locks it.
    server_ = std::make_unique<LoopbackHttpServer>([this](const upload_test::ReceivedRequest& r) {
      if (r.target == "/latest.json") {
        std::string manifest = R"({"version":")" + served.version + R"(","notes":"n","pub_date":"2026-12-20T10:00:00Z",)"
                               R"("platforms":{")" + std::string(kPlatform) + R"(":{"url":")" + server_->base_url() +
                               R"(/corvessa","signature":")" + b64(served.signature) + R"("}}})";
        return raw_response(200, "OK", {{"Content-Type", "application/json"}}, manifest);
      }
      if (r.target == "/corvessa") return raw_response(200, "OK", {}, served.file);
      return raw_response(404, "Not Found", {});
    });
    // Comes after the server is created because the endpoint contains the port the system chose.
    configure(server_->base_url() + "/latest.json", b64(fixture("test-key.pub")), true);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Can be called again within a test: it rewrites the context and replaces the plugin, while the
  // app, its resources and the server remain.
  void configure(const std::string& endpoint, const std::string& pubkey, bool loopback) {
    auto& ctx = app_.mutable_context();
    ctx.version = "1.243.1";
    ctx.plugins["updater"] = {{"endpoints", {endpoint}}, {"pubkey", pubkey}};
    ctx.updater_allows_loopback_http = loopback;
    // The installer is pointed at the file in the test folder, so an install replaces that and not
    // the running test program.
    plugin_ = ws::updater::plugin({std::make_shared<ws::updater::ReplaceFileInstaller>(program_), kPlatform});
    // setup() returns something truthy when it fails.
    ASSERT_FALSE(plugin_->setup(app_, app_.context()));
  }

  // Runs one command to completion and hands back its answer. The command name is given bare, as
  // handle_command() takes it, and with its plugin prefix in the call itself.
  std::unique_ptr<Call> call(const std::string& command, ws::Json args,
                             std::shared_ptr<ws::test::FakeChannel> channel = nullptr) {
    auto c = std::make_unique<Call>();
    c->call.command = "plugin:updater|" + command;
    c->call.body = std::move(args);
    c->call.origin = "corvessa://app";
    c->call.window_label = "main";
    // Any object with a "__channel" member resolves to the channel passed in, whatever number it
    // carries. Without a channel argument the result is null, which is how a missing channel is
    // simulated.
    c->call.channel_for = [channel](const ws::Json& v) -> std::shared_ptr<ws::Channel> {
      return v.is_object() && v.contains("__channel") ? channel : nullptr;
    };
    // The resolver keeps this pointer. It stays valid when the unique_ptr is returned, because the
    // Call lives on the heap and does not move.
    auto* raw = c.get();
    c->call.resolver = ws::InvokeResolver([raw](ws::InvokeReply r) { raw->reply = std::move(r); });
    EXPECT_TRUE(plugin_->handle_command(app_, command, c->call));
    // The reply may be written by a background task, so it is read only after the tasks have been
    // joined.
    app_.join_tasks();
    EXPECT_TRUE(c->reply) << command << " was not answered";
    return c;
  }

  // Gives the id of the update that a check registered. It needs `served` to offer a version above
  // 1.243.1.
  std::uint64_t check_rid() {
    auto c = call("check", ws::Json::object());
    EXPECT_TRUE(c->reply->ok) << c->reply->json_or_message;
    auto reply = ws::Json::parse(c->reply->json_or_message);
    EXPECT_TRUE(reply.is_object()) << reply;
    return reply.value("rid", std::uint64_t{0});
  }

  // Names only, in directory order, which is unspecified; the tests compare it with a single
  // expected entry.
  std::vector<fs::path> folder() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename());
    return out;
  }

  // Declared before server_, so it is destroyed after the server has joined the threads that read
  // it.
  Served served;
  ws::test::FakeApp app_;
  fs::path dir_, program_;
  std::unique_ptr<LoopbackHttpServer> server_;
  std::shared_ptr<ws::Plugin> plugin_;
};

TEST_F(Updater, CheckOffersOnlyAHigherVersion) {
  for (auto [version, offered] : {std::pair{"1.243.0", false}, std::pair{"1.243.1", false}, std::pair{"1.244.0", true}}) {
    SCOPED_TRACE(version);
    served.version = version;
    auto c = call("check", ws::Json::object());
    ASSERT_TRUE(c->reply->ok) << c->reply->json_or_message;
    if (!offered) {
      // No update is a successful answer holding JSON null, not an error.
      EXPECT_EQ(c->reply->json_or_message, "null");
      continue;
    }
    // The id is still 1 on the third round because the two checks without an offer registered
    // nothing.
    EXPECT_EQ(ws::Json::parse(c->reply->json_or_message),
              (ws::Json{{"rid", 1}, {"currentVersion", "1.243.1"}, {"version", "1.244.0"},
                        {"date", "2026-12-20T10:00:00Z"}, {"body", "n"}}));
  }
}

TEST_F(Updater, TheEndpointComesFromTheContextOnly) {
  // Page arguments naming another endpoint are not read.
  auto c = call("check", {{"endpoints", {"http://127.0.0.1:9/evil.json"}}, {"url", "http://127.0.0.1:9/"}});
  ASSERT_TRUE(c->reply->ok) << c->reply->json_or_message;
  // Exactly one request, for the configured path, shows that the addresses in the arguments were
  // not used.
  ASSERT_EQ(server_->requests().size(), 1u);
  EXPECT_EQ(server_->requests()[0].target, "/latest.json");

  // Without the loopback build setting, plain http is never fetched.
  configure(server_->base_url() + "/latest.json", b64(fixture("test-key.pub")), false);
  auto refused = call("check", ws::Json::object());
  EXPECT_FALSE(refused->reply->ok);
  EXPECT_EQ(refused->reply->json_or_message, "Could not check for updates");
  // The count is still 1 from the earlier check: the address was refused before a connection was
  // made.
  EXPECT_EQ(server_->requests().size(), 1u);
  // Loopback only, even with it.
  auto settings_ctx = app_.context();
  settings_ctx.updater_allows_loopback_http = true;
  settings_ctx.plugins["updater"]["endpoints"] = {"http://updates.example/latest.json"};
  EXPECT_TRUE(ws::updater::settings_from_context(settings_ctx).problem);
  settings_ctx.plugins["updater"]["endpoints"] = {"https://updates.example/latest.json"};
  EXPECT_FALSE(ws::updater::settings_from_context(settings_ctx).problem);
}

TEST_F(Updater, DownloadAndInstallReportsProgressAndReplacesTheProgram) {
  const auto rid = check_rid();
  auto channel = std::make_shared<ws::test::FakeChannel>();
  auto c = call("download_and_install", {{"rid", rid}, {"onEvent", {{"__channel", 1}}}}, channel);
  ASSERT_TRUE(c->reply->ok) << c->reply->json_or_message;
  auto messages = channel->messages();
  // The least possible is Started, one Progress and Finished. How many Progress messages come
  // between depends on how the data arrives.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front().json, (ws::Json{{"event", "Started"}, {"data", {{"contentLength", served.file.size()}}}}));
  EXPECT_EQ(messages.back().json, (ws::Json{{"event", "Finished"}}));
  std::size_t received = 0;
  // Walks everything between the first and last message; with 5 messages that is indexes 1 to 3.
  // The chunk lengths are increments, so their sum must equal the file's size.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    ASSERT_EQ(messages[i].json["event"], "Progress");
    received += messages[i].json["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, served.file.size());
  EXPECT_EQ(read_file(program_), served.file);
  EXPECT_EQ(fs::status(program_).permissions(), fs::perms(0750));
  // The folder must hold the program alone, so anything written beside it during the install has
  // to be gone.
  EXPECT_EQ(folder(), std::vector<fs::path>{"corvessa"}) << "no temporary file left";

  // The update is a resource until closed.
  auto table = app_.state<ws::ResourceTable>();
  ASSERT_TRUE(table);
  // Closing removes the id from the table, so the install that follows has nothing to find,
  // although the file was already downloaded.
  EXPECT_TRUE(table->close(rid));
  auto gone = call("install", {{"rid", rid}});
  EXPECT_FALSE(gone->reply->ok);
}

TEST_F(Updater, DownloadThenInstallAsTwoSteps) {
  const auto rid = check_rid();
  // An install before any download is refused without spoiling the update: the same id is then
  // downloaded and installed below.
  auto early = call("install", {{"rid", rid}});
  EXPECT_FALSE(early->reply->ok);
  EXPECT_EQ(early->reply->json_or_message, "The update has not been downloaded");
  auto channel = std::make_shared<ws::test::FakeChannel>();
  auto d = call("download", {{"rid", rid}, {"onEvent", {{"__channel", 1}}}}, channel);
  ASSERT_TRUE(d->reply->ok) << d->reply->json_or_message;
  EXPECT_EQ(read_file(program_), "the installed program") << "a download alone installs nothing";
  auto i = call("install", {{"rid", rid}});
  ASSERT_TRUE(i->reply->ok) << i->reply->json_or_message;
  EXPECT_EQ(read_file(program_), served.file);
}

TEST_F(Updater, EveryVerificationFailureRefusesAndLeavesTheProgramUntouched) {
  // Kept so that every case starts from a good file and signature and breaks just one thing.
  const std::string good_file = served.file, good_sig = served.signature;
  struct Case {
    const char* what;
    std::function<void(Served&)> alter;
  };
  const Case cases[] = {
      {"one byte of the file", [](Served& s) { s.file[100] ^= 0x01; }},
      {"a signature by another key", [](Served& s) { s.signature = fixture("payload.bin.other-key.minisig"); }},
      {"one byte of the trusted comment", [](Served& s) { s.signature.replace(s.signature.find("prehashed"), 1, "P"); }},
      {"one byte of the signature",
       [](Served& s) {
         auto line = s.signature.find('\n') + 1;
         // Picks a letter that differs from the present one and is still in the base64 alphabet,
         // so the text stays decodable and the signature's content is what changes.
         s.signature[line + 20] = s.signature[line + 20] == 'A' ? 'B' : 'A';
       }},
      {"no signature file at all", [](Served& s) { s.signature = "not a signature"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    served.file = good_file;
    served.signature = good_sig;
    c.alter(served);
    // The check still succeeds with a bad signature, since verification happens in the later
    // command. Each round registers a new update.
    const auto rid = check_rid();
    auto channel = std::make_shared<ws::test::FakeChannel>();
    auto r = call("download_and_install", {{"rid", rid}, {"onEvent", {{"__channel", 1}}}}, channel);
    EXPECT_FALSE(r->reply->ok);
    // All causes give the page the same message; the detailed reasons from verify() are not passed
    // on.
    EXPECT_EQ(r->reply->json_or_message, "The update's signature is not valid");
    EXPECT_EQ(read_file(program_), "the installed program");
    EXPECT_EQ(folder(), std::vector<fs::path>{"corvessa"});
  }
  // Without a configured key nothing verifies.
  served.file = good_file;
  served.signature = good_sig;
  configure(server_->base_url() + "/latest.json", "", true);
  auto r = call("download_and_install", {{"rid", check_rid()}, {"onEvent", {{"__channel", 1}}}},
                std::make_shared<ws::test::FakeChannel>());
  EXPECT_EQ(r->reply->json_or_message, "The update's signature is not valid");
  EXPECT_EQ(read_file(program_), "the installed program");
}

// One answer, then the connection closes: a body shorter than its Content-Length stays short.
class OneShotServer {
 public:
  // Listens before the thread starts, so url() is valid and a client can connect as soon as the
  // constructor returns.
  explicit OneShotServer(std::string answer) : answer_(std::move(answer)) {
    fd_ = ws_listen(port_);
    thread_ = std::thread([this] {
      int c = ::accept(fd_, nullptr, nullptr);
      // Reached when the destructor shuts the listener down before a client has connected.
      if (c < 0) return;
      char buf[4096];
      std::string head;
      // Takes in the request head before answering. Closing a socket that still has unread input
      // can reset the connection, and the client could then lose the answer instead of seeing a
      // short body.
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
      }
      ::send(c, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      ::close(c);
    });
  }
  // The shutdown wakes a thread still waiting in accept(); without it the join could wait forever.
  ~OneShotServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/corvessa"; }

 private:
  static int ws_listen(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname() then reads back
    // which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(fd, 1);
    port = ntohs(a.sin_port);
    return fd;
  }
  std::string answer_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(Updater, ATruncatedDownloadIsRefused) {
  const std::string file = served.file;
  // Announces the full size but sends half: for a file of 1000 bytes, 500 arrive before the
  // connection closes.
  OneShotServer short_server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file.size()) +
                             "\r\nConnection: close\r\n\r\n" + file.substr(0, file.size() / 2));
  // Registered directly in the table instead of through a check, because this server answers one
  // request and has no manifest. The signature is the valid one, so the short body is the only
  // thing wrong.
  auto update = std::make_shared<ws::updater::PendingUpdate>(
      ws::updater::UpdateOffer{"1.244.0", "", "", short_server.url(), b64(served.signature)});
  const auto rid = app_.state<ws::ResourceTable>()->add(update);
  auto channel = std::make_shared<ws::test::FakeChannel>();
  auto r = call("download_and_install", {{"rid", rid}, {"onEvent", {{"__channel", 1}}}}, channel);
  EXPECT_FALSE(r->reply->ok);
  EXPECT_EQ(r->reply->json_or_message, "Could not download the update");
  EXPECT_EQ(read_file(program_), "the installed program");
  // Started and some Progress may have been sent, but Finished must not be reported for a partial
  // file.
  for (const auto& m : channel->messages()) EXPECT_NE(m.json.value("event", ""), "Finished");
}

TEST_F(Updater, RefusesBadArgumentsAndASecondRunOfTheSameUpdate) {
  EXPECT_FALSE(call("install", ws::Json::object())->reply->ok);
  // An id that was never registered.
  EXPECT_FALSE(call("install", {{"rid", 99}})->reply->ok);
  const auto rid = check_rid();
  EXPECT_FALSE(call("download", {{"rid", rid}})->reply->ok) << "a download needs its channel";

  // While one download holds the update, another is refused.
  auto update = app_.state<ws::ResourceTable>()->get<ws::updater::PendingUpdate>(rid);
  ASSERT_TRUE(update);
  // Plays the part of a running download by holding the update's own lock. The command has to try
  // the lock and give up: if it waited, call() would never return, since the lock is released only
  // afterwards.
  std::unique_lock held(update->busy);
  auto second = call("download_and_install", {{"rid", rid}, {"onEvent", {{"__channel", 1}}}},
                     std::make_shared<ws::test::FakeChannel>());
  EXPECT_EQ(second->reply->json_or_message, "This update is already being downloaded or installed");
  held.unlock();
  // A name the plugin does not know is reported by the return value, so the caller can tell it was
  // not handled.
  EXPECT_FALSE(plugin_->handle_command(app_, "unknown", second->call));
}

TEST(UpdaterTransport, HttpsOrLoopbackHttpWhereTheBuildAllowsIt) {
  struct Case {
    const char* url;
    bool release, loopback_build;
  } cases[] = {
      {"https://downloads.corvessa.test/corvessa/latest/latest.json", true, true},
      {"HTTPS://downloads.corvessa.test/x", true, true},
      {"http://127.0.0.1:3000/corvessa/latest/latest.json", false, true},
      {"http://localhost/latest.json", false, true},
      {"http://[::1]:8080/latest.json", false, true},
      {"http://127.0.0.1.example/latest.json", false, false},
      {"http://downloads.corvessa.test/latest.json", false, false},
      {"http://127.0.0.1@evil.test/latest.json", false, false},
      {"http://evil.test@127.0.0.1/latest.json", false, false},
      {"http://127.0.0.1:port/latest.json", false, false},
      {"https:///latest.json", false, false},
      {"ftp://127.0.0.1/latest.json", false, false},
      {"file:///etc/passwd", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ws::updater::url_allowed(c.url, {false}), c.release) << c.url;
    EXPECT_EQ(ws::updater::url_allowed(c.url, {true}), c.loopback_build) << c.url;
  }
}

TEST(ReplaceFileInstaller, FailsWithoutTouchingAnythingWhenTheProgramIsMissing) {
  const auto dir = fs::temp_directory_path() / ("installer-test-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ws::updater::ReplaceFileInstaller installer(dir / "absent");
  const std::uint8_t bytes[] = {1, 2, 3};
  // install() returns a truthy error on failure. The empty folder afterwards shows that it neither
  // created the program nor left a temporary file.
  EXPECT_TRUE(installer.install(bytes));
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}

}  // namespace
