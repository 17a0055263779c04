/*
 * Keeps one primary instance per folder and name: a lock on a file decides who is primary, and a
 * Unix socket beside it takes the launches of later starts. A start that misses the lock sends its
 * arguments and working folder there and waits for an acknowledgement, trying again while nobody
 * listens. The primary reads connections on the GLib main loop, decodes and acknowledges them, and
 * passes them to its callback in the order they were accepted. The plugin does all this in setup,
 * where a handed-over launch ends the process.
 */
#include "single_instance.hpp"

#include "process.hpp"

#include "window_shell/log.hpp"

#include <glib-unix.h>
#include <glib.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

namespace ws::single_instance {
namespace {

constexpr const char* kTarget = "window_shell::single_instance";
constexpr char kMagic[4] = {'C', 'V', 'S', '1'};
constexpr char kAck[] = "ok";
// Counted from the accept, not from the last byte received, so a peer that trickles data gains no
// time.
constexpr guint kStalledPeerMs = 5000;

// Lowest byte first, whatever the machine's own order: 300 is written as 2C 01 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool get_u32(std::string_view& in, std::uint32_t& v) {
  if (in.size() < 4) return false;
  v = 0;
  // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set the
  // higher bits too.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(4);
  return true;
}

bool get_text(std::string_view& in, std::string& out) {
  std::uint32_t n;
  // The length is compared with what is left behind it, so a length of 100 before 5 bytes fails
  // before anything is copied.
  if (!get_u32(in, n) || n > in.size()) return false;
  out.assign(in.substr(0, n));
  in.remove_prefix(n);
  return true;
}

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

bool fill_address(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  // The path needs room for its terminating zero. Linux gives sun_path 108 bytes, so 107 is the
  // longest path that fits.
  if (s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

// Asks the kernel which user is at the other end. Both sides use it: the sender before it gives
// its arguments away, the listener before it reads. A failed query counts as a foreign peer.
bool peer_is_us(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return, where SIGPIPE would by default end the process.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The secondary's side of one hand-over: connect, send, half-close, wait for the acknowledgement.
enum class Send { Done, NoListener, Failed };
// NoListener tells the caller to try again and leaves the error text unset; Failed is final and
// sets it. The descriptor is closed on every way out.
Send send_launch(const std::filesystem::path& socket_path, const std::string& message,
                 std::chrono::steady_clock::time_point deadline, std::string& error) {
  sockaddr_un addr;
  if (!fill_address(socket_path, addr)) {
    error = "socket path too long: " + socket_path.string();
    return Send::Failed;
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno_text("socket");
    return Send::Failed;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return Send::NoListener;  // not listening yet, or a stale socket of a crashed holder
  }
  if (!peer_is_us(fd)) {
    ::close(fd);
    error = "the running instance belongs to another user";
    return Send::Failed;
  }
  if (!send_all(fd, message)) {
    error = errno_text("could not hand the launch over");
    ::close(fd);
    return Send::Failed;
  }
  ::shutdown(fd, SHUT_WR);
  // The half-close above marks the end of the message. The primary decodes only at end of stream,
  // so without it both sides would wait for each other.
  std::string reply;
  char buf[16];
  for (;;) {
    // Worked out anew in each round, so interrupted or partial reads do not stretch the deadline.
    // The cast drops fractions, so less than a millisecond counts as none left.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      error = "the running instance did not acknowledge the launch";
      ::close(fd);
      return Send::Failed;
    }
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    // A poll that timed out goes back to the check above, which reports it.
    if (r <= 0) continue;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    // A primary that drops the message closes without a reply; the empty text then fails the
    // comparison below and becomes "refused".
    if (n <= 0) break;
    reply.append(buf, static_cast<std::size_t>(n));
    if (reply.size() >= 2) break;
  }
  ::close(fd);
  if (reply.rfind(kAck, 0) == 0) return Send::Done;
  error = "the running instance refused the launch";
  return Send::Failed;
}

}  // namespace

// The layout is the magic, the argument count, each argument as length and bytes, then the working
// folder in the same form. Arguments "app" and "x" with folder "/" take 4 + 4 + 7 + 5 + 5 = 25
// bytes. A change here needs the same change in decode.
std::string encode(const Launch& launch) {
  std::string out(kMagic, sizeof kMagic);
  put_u32(out, static_cast<std::uint32_t>(launch.argv.size()));
  for (const auto& a : launch.argv) {
    put_u32(out, static_cast<std::uint32_t>(a.size()));
    out += a;
  }
  put_u32(out, static_cast<std::uint32_t>(launch.cwd.size()));
  out += launch.cwd;
  return out;
}

std::optional<Launch> decode(std::string_view in) {
  if (in.size() > kMaxMessageBytes || in.size() < sizeof kMagic || in.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic))
    return std::nullopt;
  in.remove_prefix(sizeof kMagic);
  std::uint32_t count;
  // The count is limited before the resize, so a huge number in a short message cannot cause a
  // huge allocation.
  if (!get_u32(in, count) || count > kMaxArgs) return std::nullopt;
  Launch launch;
  launch.argv.resize(count);
  for (auto& a : launch.argv)
    if (!get_text(in, a)) return std::nullopt;
  // Bytes left over after the folder make the whole message invalid.
  if (!get_text(in, launch.cwd) || !in.empty()) return std::nullopt;
  return launch;
}

// Takes XDG_RUNTIME_DIR when it is an absolute path, else a folder per user in /tmp: name "demo"
// and user id 1000 give "/tmp/demo-1000". Either one has to pass the checks below.
Result<std::filesystem::path> runtime_dir(std::string_view name) {
  std::filesystem::path dir;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && xdg[0] == '/') {
    dir = xdg;
  } else {
    dir = std::filesystem::path("/tmp") / (std::string(name) + "-" + std::to_string(::getuid()));
    // An existing folder is fine, as an earlier run may have made it; its owner and mode are
    // checked below, because the 0700 here applies only to a new one.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      return fail(errno_text("could not create " + dir.string()));
    }
  }
  // Whoever controls this folder controls who we hand launches to: it must be ours alone.
  struct stat st{};
  // lstat does not follow a symbolic link, so a link in this place is seen as itself and fails the
  // directory test.
  if (::lstat(dir.c_str(), &st) != 0) {
    return fail(errno_text("could not inspect " + dir.string()));
  }
  if (!S_ISDIR(st.st_mode)) {
    return fail(dir.string() + " is not a directory");
  }
  if (st.st_uid != ::getuid()) {
    return fail(dir.string() + " belongs to another user");
  }
  // The mask covers the rights of group and others: 0700 passes, while 0750 leaves 050 and is
  // refused.
  if ((st.st_mode & 077) != 0) {
    return fail(dir.string() + " is open to other users");
  }
  return Result<std::filesystem::path>::ok(dir);
}

// The primary's state, which owns its descriptors, event sources and unfinished connections. It
// has no lock, because the callbacks that touch it run on GLib's default main context. Those
// callbacks hold its plain address, so it must not move or go away while a source is still
// attached.
struct Listener::Impl {
  int lock_fd = -1;
  int listen_fd = -1;
  std::filesystem::path socket_path;
  guint listen_source = 0;
  std::function<void(Launch)> on_launch;

  // Connections in the order they were accepted; each is handed on only when it and all before it are done.
  struct Pending {
    int fd = -1;
    // A source id of 0 and a descriptor of -1 mean there is none. They are reset as soon as they
    // are given up, so nothing is removed or closed twice.
    guint source = 0;
    guint timeout_source = 0;
    std::string data;
    bool complete = false;  // read to the end (or given up)
    // Still empty on a complete entry when the connection was dropped; drain then removes the
    // entry without a callback.
    std::optional<Launch> launch;
  };
  std::deque<std::unique_ptr<Pending>> queue;
  bool dispatching = false;
  // Nonzero while a drain waits in the idle loop, so several connections that finish together
  // share one.
  guint drain_source = 0;

  ~Impl() {
    // The sources go first, since their callbacks use this object. The socket file is removed
    // while the lock is still held; after the lock is released, a new primary could already have
    // its own socket at that path.
    if (listen_source) g_source_remove(listen_source);
    if (drain_source) g_source_remove(drain_source);
    for (auto& p : queue) close_pending(*p);
    if (listen_fd >= 0) {
      ::close(listen_fd);
      ::unlink(socket_path.c_str());
    }
    if (lock_fd >= 0) ::close(lock_fd);
  }

  static void close_pending(Pending& p) {
    if (p.source) g_source_remove(p.source);
    p.source = 0;
    if (p.timeout_source) g_source_remove(p.timeout_source);
    p.timeout_source = 0;
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
  }

  void accept_all() {
    for (;;) {
      // Accepted sockets do not inherit the listener's flags on Linux, so they are asked for here.
      // Without SOCK_NONBLOCK, read_some would block the main loop once the data ran out.
      int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;  // EAGAIN: drained
      }
      if (!peer_is_us(fd)) {
        WS_LOG(Warn, kTarget, "Refused a launch hand-over from another user");
        ::close(fd);
        continue;
      }
      auto p = std::make_unique<Pending>();
      p->fd = fd;
      // The entry lives on the heap, so this address holds while the queue grows and shrinks. It
      // is freed after finish has detached both sources, or by the destructor, which removes them
      // first.
      auto* raw = p.get();
      queue.push_back(std::move(p));
      struct Ctx {
        Impl* self;
        Pending* pending;
      };
      raw->source = g_unix_fd_add_full(
          G_PRIORITY_DEFAULT, fd, G_IO_IN,
          [](gint, GIOCondition, gpointer data) -> gboolean {
            auto* c = static_cast<Ctx*>(data);
            return c->self->read_some(*c->pending) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
          },
          new Ctx{this, raw}, [](gpointer data) { delete static_cast<Ctx*>(data); });
      // A peer that never finishes its message must not hold up the launches behind it.
      raw->timeout_source = g_timeout_add_full(
          G_PRIORITY_DEFAULT, kStalledPeerMs,
          [](gpointer data) -> gboolean {
            auto* c = static_cast<Ctx*>(data);
            // This source ends through its return value. Clearing the id first keeps finish from
            // removing it as well.
            c->pending->timeout_source = 0;
            if (!c->pending->complete) {
              WS_LOG(Warn, kTarget, "Dropped a launch hand-over that did not finish in time");
              // Removed here because finish only clears the id, relying on its caller to end the
              // read source.
              g_source_remove(c->pending->source);
              c->self->finish(*c->pending, false);
            }
            return G_SOURCE_REMOVE;
          },
          new Ctx{this, raw}, [](gpointer data) { delete static_cast<Ctx*>(data); });
    }
  }

  // False when this connection is finished (its source is removed by returning G_SOURCE_REMOVE).
  bool read_some(Pending& p) {
    char buf[16384];
    for (;;) {
      ssize_t n = ::recv(p.fd, buf, sizeof buf, 0);
      if (n > 0) {
        p.data.append(buf, static_cast<std::size_t>(n));
        // Checked after each chunk, so the buffer passes the limit by at most one read of 16384
        // bytes.
        if (p.data.size() > kMaxMessageBytes) {
          WS_LOG(Warn, kTarget, "Dropped a launch hand-over larger than {} bytes", kMaxMessageBytes);
          return finish(p, false);
        }
        continue;
      }
      // Only an orderly end of stream leads to decoding; an error or an oversized message drops
      // what has arrived.
      if (n == 0) return finish(p, true);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      return finish(p, false);
    }
  }

  // Ends one connection, whether it was read, failed or timed out, and schedules a drain. The
  // entry stays in the queue marked complete, to keep its place in the order. The result is false
  // in each case, so read_some can return it directly.
  bool finish(Pending& p, bool read_to_end) {
    p.source = 0;  // the caller returns G_SOURCE_REMOVE (or already removed it)
    if (p.timeout_source) {
      g_source_remove(p.timeout_source);
      p.timeout_source = 0;
    }
    if (read_to_end) p.launch = decode(p.data);
    if (p.launch) {
      // The acknowledgement confirms that the launch was received, not that it was acted on: the
      // callback runs later, and the sender need not wait for it.
      send_all(p.fd, kAck);
    } else {
      WS_LOG(Warn, kTarget, "Dropped a malformed launch hand-over");
    }
    ::close(p.fd);
    p.fd = -1;
    p.data.clear();
    p.complete = true;
    // Hand on from the idle loop, not from inside this fd callback.
    if (!drain_source)
      drain_source = g_idle_add(
          [](gpointer self) -> gboolean {
            auto* impl = static_cast<Impl*>(self);
            // Cleared before the drain, so a connection that finishes during a callback can
            // schedule the next one.
            impl->drain_source = 0;
            impl->drain();
            return G_SOURCE_REMOVE;
          },
          this);
    return false;
  }

  // Hands on the finished entries at the front and stops at the first unfinished one. If A, B and
  // C were accepted and B ends first, B waits; once A ends, A and B go out together and C stays.
  void drain() {
    if (dispatching) return;  // a callback that spins the loop must not see the next launch before it returns
    dispatching = true;
    while (!queue.empty() && queue.front()->complete) {
      // Taken out of the queue before the callback, which may run the main loop and so add entries
      // or complete others. The loop condition then looks at the queue afresh.
      auto p = std::move(queue.front());
      queue.pop_front();
      if (p->launch && on_launch) on_launch(std::move(*p->launch));
    }
    dispatching = false;
  }
};

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Listener::~Listener() = default;
const std::filesystem::path& Listener::socket_path() const { return impl_->socket_path; }

// Connections made before this call wait in the socket's backlog, as start already listens. A
// second call only replaces the callback.
void Listener::serve(std::function<void(Launch)> on_launch) {
  impl_->on_launch = std::move(on_launch);
  if (impl_->listen_source) return;
  impl_->listen_source = g_unix_fd_add(
      impl_->listen_fd, G_IO_IN,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        static_cast<Impl*>(self)->accept_all();
        return G_SOURCE_CONTINUE;
      },
      impl_.get());
}

struct Starter {
  static std::unique_ptr<Listener> make(std::unique_ptr<Listener::Impl> impl) {
    return std::unique_ptr<Listener>(new Listener(std::move(impl)));
  }
};

// Becomes the primary or hands the launch to the one that runs, blocking the caller for up to
// about the timeout. As primary, the lock descriptor passes to the Listener and the lock lasts as
// long as that does; on the other paths it is closed here.
Outcome start(const std::filesystem::path& dir, std::string_view name, const Launch& launch,
              std::chrono::milliseconds timeout) {
  Outcome out;
  const auto lock_path = dir / (std::string(name) + ".lock");
  const auto sock_path = dir / (std::string(name) + ".sock");
  sockaddr_un addr;
  if (!fill_address(sock_path, addr)) {
    out.error = "socket path too long: " + sock_path.string();
    return out;
  }
  const std::string message = encode(launch);
  // These are the limits decode applies, so a message the primary would refuse is not sent.
  if (message.size() > kMaxMessageBytes || launch.argv.size() > kMaxArgs) {
    out.error = "the launch's arguments are too large to hand over";
    return out;
  }
  // Close-on-exec everywhere: a restart's exec must leave the lock free for the new image.
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) {
    out.error = errno_text("could not open " + lock_path.string());
    return out;
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The lock is tried again in each round, so if its holder ends before it takes the launch, this
  // process can become the primary itself.
  for (;;) {
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) break;  // we are the primary
    if (errno != EWOULDBLOCK && errno != EINTR) {
      out.error = errno_text("could not lock " + lock_path.string());
      ::close(lock_fd);
      return out;
    }
    std::string error;
    switch (send_launch(sock_path, message, deadline, error)) {
      case Send::Done:
        ::close(lock_fd);
        out.kind = Outcome::Kind::HandedOff;
        return out;
      case Send::Failed:
        ::close(lock_fd);
        out.error = error;
        return out;
      case Send::NoListener:
        break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(lock_fd);
      out.error = "the running instance does not answer on " + sock_path.string();
      return out;
    }
    // Gives a primary that has the lock but does not listen yet time to open its socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }

  // Holding the lock, any socket file left is a crashed primary's: take it over.
  ::unlink(sock_path.c_str());
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd < 0) {
    out.error = errno_text("socket");
    ::close(lock_fd);
    return out;
  }
  // Bind under a private umask so the socket is never briefly open to others.
  mode_t old_mask = ::umask(0177);
  // bind creates the socket file, and the mask leaves it at most mode 0600. The umask belongs to
  // the whole process, so it is put back right after.
  int bound = ::bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old_mask);
  if (bound != 0 || ::listen(listen_fd, SOMAXCONN) != 0) {
    out.error = errno_text("could not listen on " + sock_path.string());
    ::close(listen_fd);
    ::close(lock_fd);
    return out;
  }
  auto impl = std::make_unique<Listener::Impl>();
  impl->lock_fd = lock_fd;
  impl->listen_fd = listen_fd;
  impl->socket_path = sock_path;
  out.kind = Outcome::Kind::Primary;
  out.listener = Starter::make(std::move(impl));
  return out;
}

namespace {

class SingleInstancePlugin : public Plugin {
 public:
  SingleInstancePlugin(Callback callback, std::function<void(int)> exit_fn)
      : callback_(std::move(callback)), exit_fn_(std::move(exit_fn)) {}

  std::string name() const override { return kPluginName; }

  std::optional<std::string> setup(AppHandle& app, const AppContext& context) override {
    // The name goes into the lock file, the socket and the fallback folder, so two programs with
    // the same name would count as one instance.
    const std::string name = context.identifier.empty() ? context.names.scheme : context.identifier;
    auto dir = runtime_dir(name);
    if (!dir) return "single instance: " + dir.error();
    Launch launch{process::process_args(), process::current_dir()};
    auto outcome = start(*dir, name, launch);
    switch (outcome.kind) {
      case Outcome::Kind::HandedOff:
        if (exit_fn_) {
          exit_fn_(0);
        } else {
          // Nothing of this process is worth tearing down: leave without running other threads' destructors.
          std::fflush(nullptr);
          ::_exit(0);
        }
        // Reached only when the given exit function returns; no listener exists then, and setup
        // reports no error.
        return std::nullopt;
      case Outcome::Kind::Failed:
        return "single instance: " + outcome.error;
      case Outcome::Kind::Primary:
        break;
    }
    // Keeping the listener as a member holds the lock for as long as the plugin lives.
    listener_ = std::move(outcome.listener);
    AppHandle* handle = &app;
    // The callback keeps the addresses of the plugin and the app. The listener goes with the
    // plugin and takes its sources along, but the app handle must stay valid while launches can
    // still arrive.
    listener_->serve([this, handle](Launch l) {
      if (callback_) callback_(*handle, l.argv, l.cwd);
    });
    return std::nullopt;
  }

 private:
  Callback callback_;
  std::function<void(int)> exit_fn_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace

std::shared_ptr<Plugin> plugin(Callback callback, std::function<void(int)> exit_fn) {
  return std::make_shared<SingleInstancePlugin>(std::move(callback), std::move(exit_fn));
}

}  // namespace ws::single_instance
