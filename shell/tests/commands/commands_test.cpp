// The command registry: names, state lookup, argument reading in order, one reply per call, threads.
#include "desktop_notification/desktop_notification.hpp"
#include "lib/app_lib.hpp"
#include "local_file/local_file.hpp"
#include "support/fake_app.hpp"
#include "support/fake_channel.hpp"
#include "upload_session/upload_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using app_lib::local_file::LocalFileState;
using ws::test::FakeApp;
using ws::test::FakeChannel;

// Collects the replies of one call, and the thread each came from.
struct Replies {
  // Guards both vectors, since a command may answer from a thread other than the one that reads
  // them.
  std::mutex mu;
  std::condition_variable cv;
  std::vector<ws::InvokeReply> replies;
  std::vector<std::thread::id> threads;

  // The callback keeps a pointer to this object, so a Replies must outlive any command that can
  // still answer into it.
  ws::InvokeResolver resolver() {
    return ws::InvokeResolver([this](ws::InvokeReply r) {
      std::lock_guard lock(mu);
      replies.push_back(std::move(r));
      // Pushed under the same lock as the reply, so threads.at(i) belongs to replies.at(i).
      threads.push_back(std::this_thread::get_id());
      // Notified with the lock still held: a waiter gets on only once the callback has let go of
      // the mutex, when both vectors are filled.
      cv.notify_all();
    });
  }
  // Returns at once if a reply is already there, because the predicate is checked before sleeping.
  // After 20 seconds it gives false, so a reply that never comes fails the test instead of hanging
  // it.
  bool wait_one() {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, std::chrono::seconds(20), [&] { return !replies.empty(); });
  }
  std::size_t count() {
    std::lock_guard lock(mu);
    return replies.size();
  }
  // Copies the reply out under the lock. With no reply yet, at(0) throws, so callers check count()
  // or wait_one() first.
  ws::InvokeReply first() {
    std::lock_guard lock(mu);
    return replies.at(0);
  }
};

// Puts a LocalFileState into the app's states before each test and keeps the same shared pointer
// in state_. A test can therefore open a file or begin a read directly on the state and then see
// the effect through the commands, or the other way round.
class Registry : public ::testing::Test {
 protected:
  Registry() { app_.states().manage(state_); }

  // Calls the handler with a JSON argument object; `channel` answers {"__channel": 7}.
  bool call(const std::string& command, ws::Json args, Replies& out, std::shared_ptr<FakeChannel> channel = nullptr) {
    ws::CommandCall c;
    c.command = command;
    c.body = std::move(args);
    c.origin = "corvessa://app";
    c.window_label = "main";
    c.resolver = out.resolver();
    // Gives null when the test passed no channel, without looking at the value, and also for
    // another number such as {"__channel": 8}.
    c.channel_for = [channel](const ws::Json& v) -> std::shared_ptr<ws::Channel> {
      if (channel && v.value("__channel", 0) == 7) return channel;
      return nullptr;
    };
    // The result says only whether the registry took the name. A command that fails on its
    // arguments still returns true here and tells of the failure in its reply.
    return app_lib::invoke_handler(app_, c);
  }

  // Answered synchronously: exactly one reply, already there.
  ws::InvokeReply sync_call(const std::string& command, ws::Json args = ws::Json::object()) {
    Replies out;
    EXPECT_TRUE(call(command, std::move(args), out)) << command;
    EXPECT_EQ(out.count(), 1u) << command;
    // EXPECT_EQ does not leave the function, so this return keeps at(0) and first() from throwing
    // on an empty list.
    if (out.count() != 1) return ws::InvokeReply::error("no reply");
    // A reply from a quick worker thread could also be there in time to be counted, so the thread
    // id is what proves the command ran synchronously.
    EXPECT_EQ(out.threads.at(0), std::this_thread::get_id()) << command;
    return out.first();
  }

  FakeApp app_;
  std::shared_ptr<LocalFileState> state_ = std::make_shared<LocalFileState>();
};

// Empty arguments are enough here: some commands reject them, but a rejection is a reply too, and
// the test asks only that the name is taken and answered once.
TEST_F(Registry, TakesOnlyItsExactNames) {
  for (const char* name : {"current_local_file", "pending_local_file", "acknowledge_local_file",
                           "cancel_local_file_read", "read_local_file", "upload_session_request",
                           "show_desktop_notification", "request_desktop_notification_permission"}) {
    Replies out;
    EXPECT_TRUE(call(name, ws::Json::object(), out)) << name;
    app_.join_tasks();  // the async ones answer into `out`
    EXPECT_EQ(out.count(), 1u) << name;
  }
  // Near misses in case, length and trailing space, then an empty name and a plugin name. The last
  // is built with an explicit length of 17: 15 letters of "read_local_file", a NUL and an "x". A
  // comparison that stopped at the NUL would take it for the real command.
  const std::vector<std::string> others = {"Pending_local_file",  "PENDING_LOCAL_FILE", "pending_local_fil",
                                           "pending_local_files", "pending_local_file ", "",
                                           "plugin:app|version",  std::string("read_local_file\0x", 17)};
  for (const auto& name : others) {
    Replies out;
    // Built by hand instead of through call(), because c.resolver has to be looked at after the
    // handler returns.
    ws::CommandCall c;
    c.command = name;
    c.body = ws::Json::object();
    c.resolver = out.resolver();
    EXPECT_FALSE(app_lib::invoke_handler(app_, c)) << name;
    app_.join_tasks();
    EXPECT_FALSE(c.resolver.done()) << "left for the window shell to answer: " << name;
  }
}

TEST_F(Registry, SyncCommandsAnswerOnTheCallingThread) {
  EXPECT_EQ(sync_call("pending_local_file").json_or_message, "null");
  // The upper-case extension is accepted, and the name comes back as written, without its
  // directory. The first file opened gets id 1.
  state_->open_file("/tmp/t/Plan.DOCUMENT");
  EXPECT_EQ(sync_call("pending_local_file").json_or_message, R"({"id":1,"name":"Plan.DOCUMENT"})");
  EXPECT_EQ(sync_call("current_local_file").json_or_message, R"({"id":1,"name":"Plan.DOCUMENT"})");
  // Unknown keys beside the expected ones do not make the call fail. Acknowledging id 1 empties
  // the pending slot, which the next query shows as null.
  auto ack = sync_call("acknowledge_local_file", {{"id", 1}, {"ignored", "x"}});
  EXPECT_TRUE(ack.ok);
  EXPECT_EQ(ack.json_or_message, "null");
  EXPECT_EQ(sync_call("pending_local_file").json_or_message, "null");
  // No read named "r" was ever begun, yet cancelling it succeeds: only malformed arguments are
  // errors.
  EXPECT_EQ(sync_call("cancel_local_file_read", {{"id", 1}, {"readId", "r"}}).json_or_message, "null");
}

TEST_F(Registry, BadIdIsRejectedBeforeTheCommandRuns) {
  state_->open_file("/tmp/a.slides");
  // The id must be a JSON integer, not merely something that converts to one: 1.0, "1", true and
  // [1] are refused, as is the key in another case.
  const std::vector<ws::Json> bad = {
      ws::Json::object(), {{"id", "1"}}, {{"id", -1}}, {{"id", 1.5}}, {{"id", 1.0}},
      {{"id", nullptr}}, {{"id", true}}, {{"id", ws::Json::array({1})}}, {{"Id", 1}},
      ws::Json::parse(R"({"id": 18446744073709551616})"),  // one past the unsigned 64-bit range
  };
  for (const auto& args : bad) {
    auto r = sync_call("acknowledge_local_file", args);
    EXPECT_FALSE(r.ok) << args.dump();
    EXPECT_NE(r.json_or_message.find("acknowledge_local_file"), std::string::npos) << r.json_or_message;
    EXPECT_NE(r.json_or_message.find("id"), std::string::npos) << r.json_or_message;
    // Several of the bad values would convert to 1, the id of the open file. A lenient reading
    // would acknowledge that file and this would answer null, so the unchanged answer shows the
    // command never ran.
    EXPECT_EQ(sync_call("pending_local_file").json_or_message, R"({"id":1,"name":"a.slides"})") << args.dump();
  }
  // Raw bytes are no argument object either.
  Replies out;
  ws::CommandCall c;
  c.command = "acknowledge_local_file";
  c.body = ws::Bytes{1, 2, 3};
  c.resolver = out.resolver();
  EXPECT_TRUE(app_lib::invoke_handler(app_, c));
  ASSERT_EQ(out.count(), 1u);
  EXPECT_FALSE(out.first().ok);
  // The whole unsigned 64-bit range is an id.
  EXPECT_TRUE(sync_call("acknowledge_local_file", {{"id", UINT64_MAX}}).ok);
}

TEST_F(Registry, CancelWithoutReadIdCancelsNothing) {
  auto d = state_->open_file("/tmp/a.slides");
  // The ticket's cancel flag is the one that cancelling read "r" would set, so it shows whether a
  // rejected call got through.
  auto ticket = state_->begin_read(d->id, "r").value();
  // In turn: readId missing, readId not a string, and id missing although readId names the running
  // read.
  for (const auto& args : std::vector<ws::Json>{{{"id", d->id}}, {{"id", d->id}, {"readId", 5}}, {{"readId", "r"}}}) {
    auto r = sync_call("cancel_local_file_read", args);
    EXPECT_FALSE(r.ok) << args.dump();
    EXPECT_NE(r.json_or_message.find("cancel_local_file_read"), std::string::npos);
  }
  // Arguments are read in order: with both missing, "id" is the one named.
  auto both = sync_call("cancel_local_file_read", ws::Json::object());
  EXPECT_NE(both.json_or_message.find("`id`"), std::string::npos) << both.json_or_message;
  EXPECT_FALSE(ticket.cancel->set.load());
  // Nothing was remembered for later either.
  ticket.cancel.reset();
  // Begins the same read id again. Had a rejected call been stored as a cancel that came early,
  // the new flag would already be set.
  EXPECT_FALSE(state_->begin_read(d->id, "r").value().cancel->set.load());
}

TEST(RegistryWithoutState, MissingStateNamesArgumentAndCommand) {
  FakeApp app;
  for (const char* name : {"pending_local_file", "acknowledge_local_file", "read_local_file",
                           "show_desktop_notification", "request_desktop_notification_permission"}) {
    Replies out;
    ws::CommandCall c;
    c.command = name;
    // Carries neither "onChunk" nor "notification", which some of these commands need. The reply
    // is still the state error, so the state is looked up before those arguments are read.
    c.body = ws::Json{{"id", 1}, {"readId", "r"}};
    c.resolver = out.resolver();
    EXPECT_TRUE(app_lib::invoke_handler(app, c));
    ASSERT_TRUE(out.wait_one());
    EXPECT_EQ(out.first().json_or_message, ws::error_state_not_managed("state", name));
  }
  Replies out;
  ws::CommandCall c;
  c.command = "upload_session_request";
  c.body = ws::Bytes{};
  c.resolver = out.resolver();
  EXPECT_TRUE(app_lib::invoke_handler(app, c));
  ASSERT_TRUE(out.wait_one());
  // This command's state argument is called "client", so the expected message differs from the
  // "state" of the others.
  EXPECT_EQ(out.first().json_or_message, ws::error_state_not_managed("client", "upload_session_request"));
  app.join_tasks();
}

// Adds a real file on disk to the fixture, large enough to be sent in several chunks.
class RegistryRead : public Registry {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lf-cmd-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string, and dir_ may be
    // set only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "deck.slides";
    // 3 * 1048576 + 17 = 3145745 bytes, which makes three full chunks and a short one of 17.
    std::ofstream(file_, std::ios::binary) << std::string(3 * 1048576 + 17, 'q');
  }
  void TearDown() override {
    // A read task may still have the file open, so the tasks are joined before the directory goes.
    app_.join_tasks();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, file_;
};

TEST_F(RegistryRead, ReadArgumentsInOrder) {
  auto d = state_->open_file(file_);
  struct Case {
    ws::Json args;
    std::string key;
  };
  // Each row names the first argument that is absent or unusable, in the order id, readId,
  // onChunk. The second row has everything but the id; the fifth has a well-formed channel whose
  // number 8 resolves to none.
  const std::vector<Case> cases = {
      {ws::Json::object(), "id"},
      {{{"readId", "r"}, {"onChunk", {{"__channel", 7}}}}, "id"},
      {{{"id", d->id}, {"onChunk", {{"__channel", 7}}}}, "readId"},
      {{{"id", d->id}, {"readId", "r"}}, "onChunk"},
      {{{"id", d->id}, {"readId", "r"}, {"onChunk", {{"__channel", 8}}}}, "onChunk"},
      {{{"id", d->id}, {"readId", "r"}, {"onChunk", "not a channel"}}, "onChunk"},
  };
  for (const auto& c : cases) {
    auto channel = std::make_shared<FakeChannel>(7);
    Replies out;
    EXPECT_TRUE(call("read_local_file", c.args, out, channel));
    ASSERT_TRUE(out.wait_one());
    auto r = out.first();
    EXPECT_FALSE(r.ok);
    // The backticks matter: a plain search for "id" could match inside another word of the
    // message.
    EXPECT_NE(r.json_or_message.find("`" + c.key + "`"), std::string::npos) << r.json_or_message;
    EXPECT_NE(r.json_or_message.find("read_local_file"), std::string::npos) << r.json_or_message;
    EXPECT_TRUE(channel->messages().empty());
  }
}

TEST_F(RegistryRead, AsyncReadAnswersLaterThanASyncCallMadeAfterIt) {
  auto d = state_->open_file(file_);
  auto channel = std::make_shared<FakeChannel>(7);
  channel->keep_bytes = true;
  // Hold the read in its first send until a later sync call was answered.
  std::mutex mu;
  std::condition_variable cv;
  bool release = false;
  // Blocks the reading thread in its first chunk only; later chunks pass straight through.
  channel->on_bytes = [&](std::size_t index) {
    if (index != 0) return;
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return release; });
  };
  Replies read;
  EXPECT_TRUE(call("read_local_file", {{"id", d->id}, {"readId", "r"}, {"onChunk", {{"__channel", 7}}}}, read,
                   channel));
  EXPECT_EQ(sync_call("current_local_file").json_or_message, R"({"id":1,"name":"deck.slides"})");
  // Does not depend on timing: the read has either not started or is stuck in its first send, so
  // it cannot have answered.
  EXPECT_EQ(read.count(), 0u);
  {
    std::lock_guard lock(mu);
    // Set under the mutex, so the change cannot fall between the reader's check and its going to
    // sleep, where the notification would be lost.
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(read.wait_one());
  app_.join_tasks();
  EXPECT_EQ(read.count(), 1u);
  EXPECT_EQ(read.first().json_or_message, "null");
  EXPECT_NE(read.threads.at(0), std::this_thread::get_id());
  EXPECT_EQ(channel->data().size(), 3u * 1048576 + 17);
  // The file's 3145745 bytes split into full chunks of 1048576 and the remainder of 17. A closing
  // null follows as the end marker.
  EXPECT_EQ(channel->chunk_sizes(), (std::vector<std::size_t>{1048576, 1048576, 1048576, 17}));
  EXPECT_TRUE(channel->ended_with_null());
}

TEST_F(RegistryRead, CancelThroughTheRegistryStopsTheRead) {
  auto d = state_->open_file(file_);
  auto channel = std::make_shared<FakeChannel>(7);
  // Cancels from inside the first send, on the reading thread. sync_call compares with the thread
  // it runs on, so its check holds here too.
  channel->on_bytes = [&](std::size_t index) {
    if (index == 0) {
      EXPECT_TRUE(sync_call("cancel_local_file_read", {{"id", d->id}, {"readId", "r"}}).ok);
    }
  };
  Replies read;
  call("read_local_file", {{"id", d->id}, {"readId", "r"}, {"onChunk", {{"__channel", 7}}}}, read, channel);
  ASSERT_TRUE(read.wait_one());
  app_.join_tasks();
  EXPECT_EQ(read.first().json_or_message, "File read cancelled");
  // The cancel lands during chunk 0, so chunk 1 of the four is not sent, and the missing null
  // tells the receiver that the data is incomplete.
  EXPECT_EQ(channel->chunk_sizes().size(), 1u);
  EXPECT_FALSE(channel->ended_with_null());
}

TEST(RegistryUpload, PassesTheCallToTheUploadModule) {
  FakeApp app;
  app.states().manage(std::make_shared<app_lib::upload_session::UploadSessionState>());
  Replies out;
  ws::CommandCall c;
  c.command = "upload_session_request";
  // The call has a body but no headers, so the upload module's own complaint about the first
  // header shows that the call reached it.
  c.body = ws::Bytes{1};
  c.resolver = out.resolver();
  EXPECT_TRUE(app_lib::invoke_handler(app, c));
  ASSERT_TRUE(out.wait_one());
  app.join_tasks();
  EXPECT_EQ(out.count(), 1u);
  EXPECT_FALSE(out.first().ok);
  EXPECT_EQ(out.first().json_or_message, "missing x-session-url");
}

TEST(RegistryNotification, ReadsTheNotificationArgumentAndPassesItOn) {
  FakeApp app;
  app.states().manage(std::make_shared<app_lib::desktop_notification::DesktopNotificationState>());
  struct Case {
    ws::Json args;
    std::string needle;  // part of the rejection
  };
  const std::vector<Case> cases = {
      {ws::Json::object(), "notification"},  // the registry's own argument error
      {{{"notification", {{"title", "t"}, {"body", "b"}}}}, "href"},  // the module's payload check
      {{{"notification", ws::Json::array({"t", "b"})}}, "3 strings"},
  };
  for (const auto& c : cases) {
    Replies out;
    ws::CommandCall call;
    call.command = "show_desktop_notification";
    call.body = c.args;
    call.resolver = out.resolver();
    EXPECT_TRUE(app_lib::invoke_handler(app, call));
    ASSERT_TRUE(out.wait_one());
    app.join_tasks();
    EXPECT_FALSE(out.first().ok);
    EXPECT_NE(out.first().json_or_message.find(c.needle), std::string::npos) << out.first().json_or_message;
    // Whichever layer refuses the argument, the message names the command.
    EXPECT_NE(out.first().json_or_message.find("show_desktop_notification"), std::string::npos);
  }
}

}  // namespace
