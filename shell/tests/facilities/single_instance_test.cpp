/*
 * Tests how later launches hand their arguments to the instance already running: the message
 * format, the choice of runtime folder, the lock and socket inside it, and the plugin on top. A
 * start ends in one of three ways: it becomes the primary, hands its launch off, or fails. The
 * primary is served by the default GLib main context, so a test has to keep spinning that context
 * while a second launch waits in another thread or process. A temporary folder per test keeps the
 * locks and sockets apart.
 */
#include "single_instance.hpp"

#include "facilities/temp_dir.hpp"
#include "support/fake_app.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace si = ws::single_instance;
using placement_test::ScopedEnv;
using placement_test::TempDir;
using namespace std::chrono_literals;

namespace {

// Runs the default main context until `done` or the deadline.
template <class Pred>
bool spin_until(Pred done, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds succeeds without
  // running the loop at all.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // FALSE makes this non-blocking; a blocking iteration with no pending event could sleep far
    // past the deadline.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A second launch from another thread: start() blocks until the primary acknowledges, so the test thread spins
// the primary's loop meanwhile.
si::Outcome::Kind second_launch(const std::filesystem::path& dir, const si::Launch& launch) {
  // Capturing by reference is fine because f.get() below ends the thread's work before this
  // function returns.
  auto f = std::async(std::launch::async, [&] { return si::start(dir, "app", launch, 5s).kind; });
  // The 10 s limit of the spin is longer than the 5 s given to start(), so a launch that gets no
  // answer ends by its own timeout first.
  spin_until([&] { return f.wait_for(0s) == std::future_status::ready; });
  return f.get();
}

// A bare client that connects and sends nothing by itself, so tests can act as a stalled,
// malformed or foreign peer. Returns -1 when nobody accepts connections; otherwise the caller
// closes the descriptor.
int raw_connect(const std::filesystem::path& sock) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, sock.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The first instance in `dir`, collecting what it is handed.
struct Primary {
  si::Outcome outcome;
  std::vector<si::Launch> received;

  // The name "app" decides the file names in dir, app.sock and app.lock, which other tests use
  // directly. The handler captures this, so a Primary must not be moved after construction.
  explicit Primary(const std::filesystem::path& dir) : outcome(si::start(dir, "app", {{"corvessa"}, "/"})) {
    // A start that did not become primary may have no listener. The handler runs while the test
    // thread spins the context, so received needs no lock.
    if (outcome.listener) outcome.listener->serve([this](si::Launch l) { received.push_back(std::move(l)); });
  }
  // Has to hold before socket() is called, since that one goes through the listener without
  // checking it.
  bool ok() const { return outcome.kind == si::Outcome::Kind::Primary && outcome.listener; }
  const std::filesystem::path& socket() const { return outcome.listener->socket_path(); }
};

}  // namespace

TEST(SingleInstanceMessage, RoundTripsArbitraryBytesAndRefusesMalformedInput) {
  // The length 11 is given explicitly for the argument with raw bytes: 2 bytes, a space and 8
  // letters and signs. The empty last argument must survive as well.
  si::Launch launch{{"/usr/bin/corvessa", "with space", std::string("\xff\xfe non-utf8", 11), ""}, "/home/u/dir"};
  auto bytes = si::encode(launch);
  EXPECT_EQ(si::decode(bytes), std::optional<si::Launch>(launch));

  EXPECT_FALSE(si::decode(""));
  EXPECT_FALSE(si::decode(bytes.substr(0, bytes.size() - 1)));  // truncated
  EXPECT_FALSE(si::decode(bytes + "x"));                        // trailing bytes
  std::string wrong_magic = bytes;
  wrong_magic[0] = 'X';
  EXPECT_FALSE(si::decode(wrong_magic));
  std::string huge_count = bytes;
  // Bytes 4 to 7 hold the number of arguments. All ones is 4294967295 as an unsigned value, far
  // more than the message can contain, so decode must refuse it rather than trust it.
  huge_count[4] = huge_count[5] = huge_count[6] = huge_count[7] = '\xff';
  EXPECT_FALSE(si::decode(huge_count));
  // The argument alone fills the limit, so with the rest of the message around it the total goes
  // over. encode still produces it; the refusal is up to decode.
  si::Launch too_big{{std::string(si::kMaxMessageBytes, 'a')}, "/"};
  EXPECT_FALSE(si::decode(si::encode(too_big)));
}

TEST(SingleInstanceRuntimeDir, UsesXdgRuntimeDirOnlyWhenItIsOursAlone) {
  TempDir tmp;
  {
    ScopedEnv env("XDG_RUNTIME_DIR", tmp.path().string());
    auto dir = si::runtime_dir("app");
    ASSERT_TRUE(dir) << dir.error();
    // The folder is used as it is, with no subfolder for the program.
    EXPECT_EQ(*dir, tmp.path());
  }
  auto open_dir = tmp.path() / "open";
  std::filesystem::create_directory(open_dir);
  ::chmod(open_dir.c_str(), 0755);
  {
    // Mode 0755 lets other users list and enter the folder, which is enough for a refusal.
    ScopedEnv env("XDG_RUNTIME_DIR", open_dir.string());
    auto dir = si::runtime_dir("app");
    EXPECT_FALSE(dir);
    EXPECT_NE(dir.error().find("open to other users"), std::string::npos) << dir.error();
  }
  auto private_dir = tmp.path() / "private";
  std::filesystem::create_directory(private_dir);
  ::chmod(private_dir.c_str(), 0700);
  // The target is private and would pass by itself, so the refusal below comes from the path being
  // a link.
  auto link = tmp.path() / "link";
  std::filesystem::create_directory_symlink(private_dir, link);
  {
    ScopedEnv env("XDG_RUNTIME_DIR", link.string());
    EXPECT_FALSE(si::runtime_dir("app"));
  }
  {
    // Unset: a per-user folder under /tmp, created private.
    ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
    // The process id gives each run a name of its own, so the folder is new and its mode is the
    // one runtime_dir chose.
    const std::string name = "corvessa-si-test-" + std::to_string(::getpid());
    auto dir = si::runtime_dir(name);
    ASSERT_TRUE(dir) << dir.error();
    EXPECT_EQ(*dir, std::filesystem::path("/tmp") / (name + "-" + std::to_string(::getuid())));
    struct stat st{};
    // lstat looks at the path itself, where stat would follow a link.
    ASSERT_EQ(::lstat(dir->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // This folder lies outside tmp, so nothing else would clean it up.
    std::filesystem::remove_all(*dir);
  }
}

TEST(SingleInstanceHandOff, SecondLaunchesArriveInOrderAndAreAcknowledged) {
  TempDir tmp;
  Primary first(tmp.path());
  ASSERT_TRUE(first.ok()) << first.outcome.error;
  struct stat st{};
  ASSERT_EQ(::stat(first.socket().c_str(), &st), 0);
  // Just the owner may connect to the socket.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto& received = first.received;
  std::vector<si::Launch> sent;
  for (int i = 0; i < 10; ++i) {
    si::Launch l{{"corvessa", "rel/plan" + std::to_string(i) + ".document"}, "/work/" + std::to_string(i)};
    // Each launch is acknowledged before the next one starts, which makes the order compared below
    // well defined.
    ASSERT_EQ(second_launch(tmp.path(), l), si::Outcome::Kind::HandedOff) << i;
    sent.push_back(l);
  }
  // Allows for a launch that is acknowledged shortly before its handler runs.
  ASSERT_TRUE(spin_until([&] { return received.size() == sent.size(); }));
  EXPECT_EQ(received, sent);
}

TEST(SingleInstanceHandOff, ConcurrentLaunchesAreAllDeliveredPastAStalledPeer) {
  TempDir tmp;
  Primary first(tmp.path());
  ASSERT_TRUE(first.ok()) << first.outcome.error;
  // A stalled peer connected first must not hold up the others for good.
  int stalled = raw_connect(first.socket());
  ASSERT_GE(stalled, 0);
  std::vector<std::future<si::Outcome::Kind>> launches;
  for (int i = 0; i < 20; ++i)
    launches.push_back(std::async(std::launch::async, [&, i] {
      return si::start(tmp.path(), "app", {{"corvessa", std::to_string(i)}, "/"}, 10s).kind;
    }));
  // The 15 s are longer than the 10 s of each launch, so a blocked launch fails by itself before
  // this wait gives up.
  ASSERT_TRUE(spin_until([&] { return first.received.size() == 20; }, 15s));
  for (auto& f : launches) EXPECT_EQ(f.get(), si::Outcome::Kind::HandedOff);
  std::vector<std::string> received;
  for (const auto& l : first.received) received.push_back(l.argv.at(1));
  std::sort(received.begin(), received.end());
  // On sorted input unique returns the end just when there are no duplicates. With 20 entries
  // received, each of the 20 launches was therefore delivered exactly once.
  EXPECT_EQ(std::unique(received.begin(), received.end()), received.end());
  ::close(stalled);
}

TEST(SingleInstanceHandOff, MalformedAndOversizedMessagesAreDroppedWithoutAnAck) {
  TempDir tmp;
  Primary first(tmp.path());
  ASSERT_TRUE(first.ok());
  auto& received = first.received;

  // One message is wrong from its first byte, the other is 10 bytes over the size limit.
  for (const std::string& junk : {std::string("garbage"), std::string(si::kMaxMessageBytes + 10, 'x')}) {
    int fd = raw_connect(first.socket());
    ASSERT_GE(fd, 0);
    // Sending needs its own thread: the primary reads while this thread spins, and a large send
    // blocks once the socket buffer is full.
    auto writer = std::async(std::launch::async, [&] {
      std::size_t off = 0;
      while (off < junk.size()) {
        // Without MSG_NOSIGNAL, writing after the primary has closed the connection would raise
        // SIGPIPE and end the whole test program.
        ssize_t n = ::send(fd, junk.data() + off, junk.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;  // the primary gave up on it
        off += static_cast<std::size_t>(n);
      }
      ::shutdown(fd, SHUT_WR);
      char buf[4];
      // The write side is already shut down, which marks the end of the message, while this side
      // stays open for a possible answer.
      return ::recv(fd, buf, sizeof buf, 0);
    });
    ASSERT_TRUE(spin_until([&] { return writer.wait_for(0s) == std::future_status::ready; }));
    // 0 is an orderly close and -1 a reset; an acknowledgement would give a positive count.
    EXPECT_LE(writer.get(), 0);  // closed without "ok"
    ::close(fd);
  }
  // A proper launch afterwards shows that the junk did not stop the listener, and the count of one
  // that none of it was delivered.
  si::Launch good{{"corvessa", "after"}, "/"};
  EXPECT_EQ(second_launch(tmp.path(), good), si::Outcome::Kind::HandedOff);
  ASSERT_TRUE(spin_until([&] { return received.size() == 1; }));
  EXPECT_EQ(received[0], good);
}

TEST(SingleInstanceHandOff, TheNextPrimaryTakesOverAStaleSocket) {
  TempDir tmp;
  // A crashed primary leaves its socket file behind, with nobody listening and the lock free.
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (tmp.path() / "app.sock").c_str());
    // bind creates the socket file, and closing the descriptor does not remove it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  // Held by pointer so that the test can end this primary midway.
  auto next = std::make_unique<Primary>(tmp.path());
  ASSERT_TRUE(next->ok()) << next->outcome.error;
  EXPECT_EQ(second_launch(tmp.path(), {{"corvessa", "x"}, "/"}), si::Outcome::Kind::HandedOff);
  ASSERT_TRUE(spin_until([&] { return next->received.size() == 1; }));

  // Once the primary is gone the lock is free again: the next start becomes the primary.
  next.reset();
  auto after = si::start(tmp.path(), "app", {{"corvessa"}, "/"}, 1s);
  EXPECT_EQ(after.kind, si::Outcome::Kind::Primary) << after.error;
}

TEST(SingleInstanceHandOff, AHolderThatNeverListensMakesTheLaunchFail) {
  TempDir tmp;
  // Holding the lock without a socket, like a primary stuck before it listens.
  int lock = ::open((tmp.path() / "app.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A flock belongs to the open file description, so it also blocks a start in this same process
  // that opens the file anew.
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  auto before = std::chrono::steady_clock::now();
  auto out = si::start(tmp.path(), "app", {{"corvessa"}, "/"}, 300ms);
  EXPECT_EQ(out.kind, si::Outcome::Kind::Failed);
  EXPECT_FALSE(out.error.empty());
  // A wide margin over the 300 ms limit: it shows that the wait is bounded without depending on
  // exact timing.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
  ::close(lock);
}

TEST(SingleInstanceHandOff, BetweenTwoProcesses) {
  TempDir tmp;
  Primary first(tmp.path());
  ASSERT_TRUE(first.ok());
  auto& received = first.received;
  pid_t child = ::fork();
  if (child == 0) {
    // The child reports through its exit code, 0 for handed off and 3 for anything else. It leaves
    // with _exit so that the destructors of its copy of first and tmp do not run and disturb the
    // parent.
    auto out = si::start(tmp.path(), "app", {{"corvessa", "chat.corvessa://open/x"}, "/elsewhere"}, 5s);
    ::_exit(out.kind == si::Outcome::Kind::HandedOff ? 0 : 3);
  }
  ASSERT_GT(child, 0);
  ASSERT_TRUE(spin_until([&] { return received.size() == 1; }));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(received[0], (si::Launch{{"corvessa", "chat.corvessa://open/x"}, "/elsewhere"}));
}

TEST(SingleInstancePlugin, ASecondLaunchExitsWithZeroBeforeAnythingElse) {
  TempDir tmp;
  ::chmod(tmp.path().c_str(), 0700);
  ScopedEnv env("XDG_RUNTIME_DIR", tmp.path().string());
  ws::AppContext context;
  context.identifier = "chat.corvessa";
  std::vector<std::vector<std::string>> launches;
  auto primary = si::plugin([&](ws::AppHandle&, const std::vector<std::string>& argv, const std::string&) {
    launches.push_back(argv);
  });
  std::optional<int> exit_code;
  // Replaces the real exit with a recorder, since otherwise the second launch would end this test
  // program.
  auto secondary = si::plugin({}, [&](int code) { exit_code = code; });
  EXPECT_EQ(primary->name(), "single-instance");

  ws::test::FakeApp app;
  app.inline_tasks = true;
  ASSERT_FALSE(primary->setup(app, context));
  // Setup of the second instance blocks until the primary answers, and the primary answers while
  // this thread spins.
  auto f = std::async(std::launch::async, [&] { return secondary->setup(app, context); });
  ASSERT_TRUE(spin_until([&] { return f.wait_for(0s) == std::future_status::ready; }));
  // Handing off is not a setup error; the exit code is what tells the two cases apart.
  EXPECT_FALSE(f.get());
  EXPECT_EQ(exit_code, std::optional<int>(0));
  ASSERT_TRUE(spin_until([&] { return launches.size() == 1; }));
  EXPECT_FALSE(launches[0].empty());  // this test program's own argument vector
}

TEST(SingleInstanceHandOff, NoHandOverBetweenDifferentUsers) {
  // Changing to another user id is possible just for root.
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run the first instance as another user";
  TempDir tmp;
  const uid_t other = 65534;
  // Done before the fork, so the child finds a folder that belongs to the user it is about to
  // become.
  ASSERT_EQ(::chown(tmp.path().c_str(), other, other), 0);
  ::chmod(tmp.path().c_str(), 0700);
  // The child's list of launches is in its own memory, so it sends the count back through this
  // pipe.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    // The group has to change first: after setuid the process is no longer root and may not change
    // it.
    if (::setgid(other) != 0 || ::setuid(other) != 0) ::_exit(2);
    Primary first(tmp.path());
    if (!first.ok()) ::_exit(3);
    // The condition is never true, so this just serves the socket for 3 s while the parent makes
    // its attempts.
    spin_until([] { return false; }, 3s);
    char n = static_cast<char>(first.received.size());
    ::write(report[1], &n, 1);
    ::_exit(0);
  }
  ::close(report[1]);
  const auto sock = tmp.path() / "app.sock";
  ASSERT_TRUE(spin_until([&] { return std::filesystem::exists(sock); }, 5s));
  // We (root) may reach the other user's socket, but must not hand our launch to it...
  auto out = si::start(tmp.path(), "app", {{"corvessa", "secret.document"}, "/"}, 1s);
  EXPECT_EQ(out.kind, si::Outcome::Kind::Failed);
  EXPECT_NE(out.error.find("another user"), std::string::npos) << out.error;
  // ...and it refuses a launch from us, without an acknowledgement.
  int fd = raw_connect(sock);
  ASSERT_GE(fd, 0);
  // The message is well formed, so the refusal can come just from who sent it.
  const auto message = si::encode({{"corvessa", "x.document"}, "/"});
  ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
  ::shutdown(fd, SHUT_WR);
  char buf[4];
  EXPECT_LE(::recv(fd, buf, sizeof buf, 0), 0);
  ::close(fd);
  // Starts at -1, so a count of 0 must really have come from the child. The read waits until the
  // child has finished its 3 s.
  char received = -1;
  ASSERT_EQ(::read(report[0], &received, 1), 1);
  EXPECT_EQ(received, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A nonzero exit code tells where the child stopped: 2 when it could not change user, 3 when it
  // did not become primary.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(report[0]);
}
