// The streaming read and the safe open, against real files in a scratch folder.
#include "local_file/local_file.hpp"
#include "support/fake_app.hpp"
#include "support/fake_channel.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>

namespace {

using namespace app_lib::local_file;
namespace fs = std::filesystem;
using ws::test::FakeChannel;

// Files are expected to arrive in chunks of this size, the last one shorter; 100 full chunks make
// exactly MAX_LOCAL_FILE_BYTES.
constexpr std::uint64_t MiB = 1048576;

class LocalFileRead : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string, and dir_ can take the name
    // only after the call.
    std::string tmpl = (fs::temp_directory_path() / "lf-read-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file of `size` bytes: a repeating pattern, or a hole (reads as zeros, costs no disk) when sparse.
  fs::path make_file(const std::string& name, std::uint64_t size, bool sparse = false) {
    fs::path p = dir_ / name;
    if (sparse) {
      std::ofstream(p).close();
      fs::resize_file(p, size);
      return p;
    }
    std::ofstream out(p, std::ios::binary);
    // The bytes start 7, 138, 13, and since 131 is odd no value repeats within 256 bytes. A lost
    // or shifted byte therefore shows when the received data is compared with the file.
    for (std::uint64_t i = 0; i < size; ++i) out.put(static_cast<char>((i * 131 + 7) & 0xFF));
    return p;
  }

  static std::vector<std::uint8_t> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

// Runs the read directly, without a ticket, under a flag that stays clear. An empty result means
// success, otherwise it holds the error text.
std::optional<std::string> read_through(const fs::path& path, FakeChannel& channel) {
  ReadCancelFlag flag;
  return read_local_file_task(path, flag, channel);
}

TEST_F(LocalFileRead, ChunkingAndEndMarker) {
  struct Case {
    std::uint64_t size;
    bool sparse;
    std::vector<std::size_t> chunks;
  };
  // An empty file sends no chunk, exactly 1 MiB sends one with no empty chunk after it, and one
  // byte more starts a second. The last row sits exactly on the limit and must still pass.
  const std::vector<Case> cases = {
      {0, false, {}},
      {1, false, {1}},
      {MiB, false, {MiB}},
      {MiB + 1, false, {MiB, 1}},
      {MAX_LOCAL_FILE_BYTES, true, std::vector<std::size_t>(100, MiB)},
  };
  for (const auto& c : cases) {
    auto path = make_file("f" + std::to_string(c.size) + ".slides", c.size, c.sparse);
    LocalFileReadTicket ticket{path, std::make_shared<ReadCancelFlag>()};
    auto channel = std::make_shared<FakeChannel>();
    channel->keep_bytes = !c.sparse;
    EXPECT_EQ(run_local_file_read(ticket, channel), std::nullopt) << c.size;
    EXPECT_EQ(channel->chunk_sizes(), c.chunks) << c.size;
    EXPECT_TRUE(channel->ended_with_null()) << c.size;
    // The end marker is one message on top of the chunks, so even the empty file yields one.
    EXPECT_EQ(channel->messages().size(), c.chunks.size() + 1);
    if (!c.sparse) {
      EXPECT_EQ(channel->data(), slurp(path)) << c.size;
    }
  }
}

TEST_F(LocalFileRead, OverLimitRefusedBeforeAnyChunk) {
  auto path = make_file("big.document", MAX_LOCAL_FILE_BYTES + 1, true);
  FakeChannel channel;
  EXPECT_EQ(read_through(path, channel), "File is too large to preview");
  EXPECT_TRUE(channel.messages().empty());
}

TEST_F(LocalFileRead, FileGrowingPastLimitStopsAfterOneMoreByte) {
  auto path = make_file("grows.document", MAX_LOCAL_FILE_BYTES, true);
  FakeChannel channel;
  // After the size check passed, the file grows.
  channel.on_bytes = [&](std::size_t index) {
    // The growth comes while the first chunk is being delivered, so a limit checked just once at
    // the start would miss it.
    if (index == 0) fs::resize_file(path, MAX_LOCAL_FILE_BYTES + 10);
  };
  EXPECT_EQ(read_through(path, channel), "File is too large to preview");
  // The 100 chunks within the limit have gone out by the time the extra data is noticed. The error
  // and the absent end marker tell the receiver that the data is not complete.
  EXPECT_EQ(channel.chunk_sizes(), std::vector<std::size_t>(100, MiB));
  EXPECT_FALSE(channel.ended_with_null());
}

TEST_F(LocalFileRead, CancelWhileChunksFlow) {
  auto path = make_file("c.slides", 5 * MiB, true);
  auto flag = std::make_shared<ReadCancelFlag>();
  auto channel = std::make_shared<FakeChannel>();
  channel->on_bytes = [&](std::size_t index) {
    // Index 1 is the second chunk. The flag is looked at again before the third, so two of the
    // five chunks go out and then the read fails.
    if (index == 1) flag->set.store(true);
  };
  EXPECT_EQ(run_local_file_read({path, flag}, channel), "File read cancelled");
  EXPECT_EQ(channel->chunk_sizes().size(), 2u);
  EXPECT_FALSE(channel->ended_with_null());
}

TEST_F(LocalFileRead, ChannelFailures) {
  // This size gives chunks of 1 MiB, 1 MiB and 3 bytes, then the end marker as message 3. Failing
  // from 0, 2 or 3 therefore hits the first chunk, the 3-byte chunk or the marker.
  auto path = make_file("d.slides", 2 * MiB + 3);
  struct Case {
    std::size_t fail_from;
    std::size_t chunks_sent;
  };
  // Failing on the first chunk, a later chunk, and on the end marker after every chunk went out.
  for (const auto& c : std::vector<Case>{{0, 0}, {2, 2}, {3, 3}}) {
    auto channel = std::make_shared<FakeChannel>();
    channel->fail_from = c.fail_from;
    EXPECT_EQ(run_local_file_read({path, std::make_shared<ReadCancelFlag>()}, channel), "Could not deliver this file")
        << c.fail_from;
    EXPECT_EQ(channel->chunk_sizes().size(), c.chunks_sent);
    EXPECT_FALSE(channel->ended_with_null());
  }
}

TEST_F(LocalFileRead, SafeOpenRefusesWhatIsNotARegularFileItself) {
  auto target = make_file("real.document", 10);
  // A link to a readable regular file must be refused as well, since the open judges the named
  // entry itself and not what it points to.
  fs::create_symlink(target, dir_ / "link.document");
  fs::create_directory(dir_ / "folder.document");
  fs::create_symlink(dir_ / "folder.document", dir_ / "dirlink.document");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.document").c_str(), 0600), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = (dir_ / "s.document").string();
  // sun_path is a fixed array and the copy below includes the terminating NUL, so the length must
  // be strictly smaller than the array.
  ASSERT_LT(sock_path.size(), sizeof(addr.sun_path));
  std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);

  // The length 17 is given explicitly because the name holds a NUL after /tmp/a; a plain C string
  // would end there and name a different file.
  const std::vector<fs::path> refused = {
      dir_ / "link.document",    dir_ / "folder.document", dir_ / "dirlink.document",
      dir_ / "pipe.document",    dir_ / "s.document",      dir_ / "missing.document",
      "/dev/null",               "/dev/zero",              fs::path(std::string("/tmp/a\0b.document", 17)),
      "",
  };
  for (const auto& p : refused) {
    // A FIFO without a writer would block a plain open for ever: run each under a deadline.
    auto result = std::async(std::launch::async, [p] {
      FakeChannel channel;
      auto r = read_through(p, channel);
      return std::make_pair(r, channel.messages().size());
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << p;
    auto [message, sent] = result.get();
    EXPECT_EQ(message, "Could not open this file") << p;
    EXPECT_EQ(sent, 0u) << p;
  }
  ::close(sock);

  // The link's target itself reads fine, also while another descriptor holds it open for writing.
  int writer = ::open(target.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  FakeChannel channel;
  EXPECT_EQ(read_through(target, channel), std::nullopt);
  EXPECT_EQ(channel.chunk_sizes(), std::vector<std::size_t>{10});
  ::close(writer);
}

// The command body: registration, the blocking pool and the one reply.
class ReadLocalFileCommand : public LocalFileRead {
 protected:
  // Shared by the resolver, which may run on another thread, and the waiting test. mu guards reply
  // and count.
  struct Reply {
    std::mutex mu;
    std::condition_variable cv;
    std::optional<ws::InvokeReply> reply;
    int count = 0;
  };

  ws::InvokeResolver resolver_into(const std::shared_ptr<Reply>& out) {
    return ws::InvokeResolver([out](ws::InvokeReply r) {
      std::lock_guard lock(out->mu);
      out->reply = std::move(r);
      ++out->count;
      out->cv.notify_all();
    });
  }
  static ws::InvokeReply wait(const std::shared_ptr<Reply>& out) {
    std::unique_lock lock(out->mu);
    EXPECT_TRUE(out->cv.wait_for(lock, std::chrono::seconds(20), [&] { return out->reply.has_value(); }));
    return out->reply.value_or(ws::InvokeReply::error("no reply"));
  }

  ws::test::FakeApp app_;
  LocalFileState state_;
};

TEST_F(ReadLocalFileCommand, ResolvesNullAfterTheBytes) {
  auto path = make_file("Plan.DOCUMENT", 3 * MiB + 5);
  auto d = state_.open_file(path);
  auto channel = std::make_shared<FakeChannel>();
  channel->keep_bytes = true;
  auto out = std::make_shared<Reply>();
  read_local_file(app_, state_, d->id, "r", channel, resolver_into(out));
  auto reply = wait(out);
  // count is read below without its mutex, so the tasks are joined first.
  app_.join_tasks();
  EXPECT_TRUE(reply.ok) << reply.json_or_message;
  EXPECT_EQ(reply.json_or_message, "null");
  EXPECT_EQ(out->count, 1);
  EXPECT_EQ(channel->data(), slurp(path));
  EXPECT_TRUE(channel->ended_with_null());
}

TEST_F(ReadLocalFileCommand, RejectionsSendNothing) {
  // open_file goes by the name and accepts a file that does not exist. It gets id 1, so id 2 is
  // unknown and fails as expired, while id 1 fails only when the file is opened for reading.
  auto missing = state_.open_file(dir_ / "missing.slides");
  struct Case {
    std::uint64_t id;
    std::string message;
  };
  for (const auto& c : std::vector<Case>{{missing->id + 1, "File request expired"},
                                         {missing->id, "Could not open this file"}}) {
    auto channel = std::make_shared<FakeChannel>();
    auto out = std::make_shared<Reply>();
    read_local_file(app_, state_, c.id, "r", channel, resolver_into(out));
    auto reply = wait(out);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json_or_message, c.message);
    EXPECT_TRUE(channel->messages().empty());
  }
  app_.join_tasks();
}

TEST_F(ReadLocalFileCommand, CancelledByCommandOrByANewFile) {
  auto path = make_file("x.slides", 8 * MiB, true);
  for (bool by_new_file : {false, true}) {
    auto d = state_.open_file(path);
    auto channel = std::make_shared<FakeChannel>();
    // The handler runs while the first chunk is being delivered and calls back into state_, so the
    // read must not hold the state's lock while sending. The cancel lands before the second of
    // eight chunks.
    channel->on_bytes = [&, id = d->id](std::size_t index) {
      if (index != 0) return;
      if (by_new_file)
        state_.open_file(dir_ / "newer.slides");
      else
        cancel_local_file_read(state_, id, "flowing");
    };
    auto out = std::make_shared<Reply>();
    read_local_file(app_, state_, d->id, "flowing", channel, resolver_into(out));
    auto reply = wait(out);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json_or_message, "File read cancelled") << by_new_file;
    EXPECT_EQ(channel->chunk_sizes().size(), 1u);
    EXPECT_FALSE(channel->ended_with_null());
  }
  app_.join_tasks();
}

TEST_F(ReadLocalFileCommand, CancelBeforeStartFailsBeforeFirstChunk) {
  auto path = make_file("y.slides", 100);
  auto d = state_.open_file(path);
  // No read is registered under this readId yet, so the cancel is remembered and the read below
  // starts with its flag already set.
  cancel_local_file_read(state_, d->id, "early");
  auto channel = std::make_shared<FakeChannel>();
  auto out = std::make_shared<Reply>();
  read_local_file(app_, state_, d->id, "early", channel, resolver_into(out));
  auto reply = wait(out);
  app_.join_tasks();
  EXPECT_EQ(reply.json_or_message, "File read cancelled");
  EXPECT_TRUE(channel->messages().empty());
}

}  // namespace
