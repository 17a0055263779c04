// Launch arguments, the current-file state and the four synchronous commands.
#include "local_file/local_file.hpp"
#include "support/fake_app.hpp"
#include "window_shell/log.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace app_lib::local_file {
// Makes a holder of the state's lock fail, the way a throwing operation would.
struct LocalFileStateTestAccess {
  // Leaves the state's lock marked as failed. The guard must live inside the try block so that
  // unwinding releases it; declared outside, it would be released normally and leave no mark.
  static void fail_while_holding_lock(LocalFileState& state) {
    try {
      auto guard = state.current_.lock();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  }
};
}  // namespace app_lib::local_file

namespace {

using namespace app_lib::local_file;
namespace fs = std::filesystem;
using ws::OrderedJson;

TEST(MarkedMutex, MarkSetOnlyWhenHolderUnwinds) {
  MarkedMutex<int> m(0);
  {
    auto g = m.lock();
    *g = 1;
  }
  EXPECT_FALSE(m.marked());
  // An exception that is already in flight when the lock is taken (a destructor running during unwinding) does not
  // make that holder a failed one.
  struct LocksInDestructor {
    MarkedMutex<int>& m;
    // The lock is taken and released here while the exception from the try block is still in
    // flight. A check that asked only whether an exception is active at release would mark this
    // holder by mistake; the mark must depend on an exception that began after locking.
    ~LocksInDestructor() { *m.lock() = 2; }
  };
  try {
    LocksInDestructor l{m};
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(m.marked());
  try {
    auto g = m.lock();
    *g = 3;
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(m.marked());
  // A marked mutex can still be locked, because the failed holder did release it. The guard
  // carries the mark and the value 3 written before the failure is kept, so it is up to the caller
  // to refuse to use it.
  auto g = m.lock();
  EXPECT_TRUE(g.marked());
  EXPECT_EQ(*g, 3);
}

struct ArgCase {
  std::string arg;
  std::string base;
  std::optional<std::string> path;  // nullopt: skipped
};

TEST(ArgumentToLocalPath, Table) {
  // An argument in valid UTF-8 is skipped when it starts with a dash or has :// anywhere in it,
  // unless it is a lower-case file: URL, which is decoded. That URL needs an absolute path and
  // either no host or localhost in any letter case. A plain # is refused while %23 decodes to #;
  // %00, %01, %2F and the broken %2. are refused. Arguments that are not UTF-8 bypass these tests,
  // so a dash followed by the byte 0xff becomes a file under /work. A raw NUL is refused.
  const std::vector<ArgCase> cases = {
      {"/tmp/t/Plan.DOCUMENT", "/home/u", "/tmp/t/Plan.DOCUMENT"},
      {"plan.slides", "/work", "/work/plan.slides"},
      {"sub/deck.artifact", "/work", "/work/sub/deck.artifact"},
      {"plan.slides", "", "plan.slides"},
      {"-plan.slides", "/work", std::nullopt},
      {"--flag", "/work", std::nullopt},
      {"x://a.document", "/work", std::nullopt},
      {"chat.corvessa://open/x.document", "/work", std::nullopt},
      {"FILE:///tmp/a.document", "/work", std::nullopt},
      {"see https://a/b.slides", "/work", std::nullopt},
      {"file:///tmp/Docs/plan.slides", "/work", "/tmp/Docs/plan.slides"},
      {"file://localhost/tmp/Docs/plan.slides", "/work", "/tmp/Docs/plan.slides"},
      {"file://LocalHost/tmp/a.document", "/work", "/tmp/a.document"},
      {"file:///tmp/My%20Docs/a.slides", "/work", "/tmp/My Docs/a.slides"},
      {"file://host/x", "/work", std::nullopt},
      {"file://127.0.0.1/tmp/a.slides", "/work", std::nullopt},
      {"file:relative.slides", "/work", std::nullopt},
      {"file:", "/work", std::nullopt},
      {"file:///tmp/a%00b.slides", "/work", std::nullopt},
      // Edge cases of the file-URL form, as GLib reads it.
      {"file:/tmp/one-slash.slides", "/work", "/tmp/one-slash.slides"},
      {"file:///tmp/%C3%A9t%C3%A9.slides", "/work", "/tmp/\xc3\xa9t\xc3\xa9.slides"},
      {"file:///tmp/a%23b.slides", "/work", "/tmp/a#b.slides"},
      {"file:///tmp/a.slides#page", "/work", std::nullopt},
      {"file:///tmp/a%2Fb.slides", "/work", std::nullopt},
      {"file:///tmp/a%2.slides", "/work", std::nullopt},
      {"file:///tmp/a%01b.slides", "/work", std::nullopt},
      {"file://localhost", "/work", std::nullopt},
      {"file://LOCALHOST/tmp/a.slides", "/work", "/tmp/a.slides"},
      {"file://localhost.example/tmp/a.slides", "/work", std::nullopt},
      // Not text: never an option or a URL, always a path.
      {"-\xff.slides", "/work", "/work/-\xff.slides"},
      {"\xff://x.slides", "/work", "/work/\xff://x.slides"},
      {std::string("a\0b.slides", 10), "/work", std::nullopt},
      // Not valid UTF-8 by GLib's rule either: overlong NUL, a surrogate, past U+10FFFF.
      {"-\xc0\x80.slides", "/work", "/work/-\xc0\x80.slides"},
      {"-\xed\xa0\x80.slides", "/work", "/work/-\xed\xa0\x80.slides"},
      {"-\xf4\x90\x80\x80.slides", "/work", "/work/-\xf4\x90\x80\x80.slides"},
      {"-\xc3\xa9.slides", "/work", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = argument_to_local_path(c.arg, c.base);
    if (!c.path) {
      // got->native() is evaluated only when the check fails, which means got holds a path; on
      // success the streamed text is not reached.
      EXPECT_FALSE(got.has_value()) << c.arg << " gave " << got->native();
    } else {
      ASSERT_TRUE(got.has_value()) << c.arg;
      // Comparing native strings is stricter than comparing paths, which ignores doubled slashes:
      // in the row with the byte 0xff before ://, both slashes have to survive.
      EXPECT_EQ(got->native(), *c.path) << c.arg;
    }
  }
}

TEST(PathsFromLaunchArgs, SkipsProgramPathAndKeepsOrder) {
  // The program path itself ends in .slides, so it would show up in the result if the first
  // argument were not skipped.
  const std::vector<std::string> argv = {"/usr/bin/plan.slides", "b.document", "-x", "myscheme://a", "/abs/c.slides"};
  const std::vector<fs::path> want = {"/w/b.document", "/abs/c.slides"};
  EXPECT_EQ(paths_from_launch_args(argv, "/w"), want);
  EXPECT_EQ(paths_from_second_instance_args(argv, "/w"), want);
  EXPECT_TRUE(paths_from_launch_args({}, "/w").empty());
}

TEST(OpenFile, AcceptsTheThreeKindsByExtension) {
  struct Case {
    std::string path;
    std::optional<std::string> name;
  };
  // The files need not exist; the last path component decides. A leading dot as in .slides starts
  // a hidden name and not an extension, notes.slides.txt counts as txt, and a trailing slash
  // leaves no file name. The name must also be valid UTF-8. The last literal is split because D
  // and E are hex digits and would otherwise be read as part of the escape before them.
  const std::vector<Case> cases = {
      {"/tmp/t/Plan.DOCUMENT", "Plan.DOCUMENT"},
      {"/tmp/deck.slides", "deck.slides"},
      {"/tmp/a.Artifact", "a.Artifact"},
      {"rel/x.document", "x.document"},
      {"/tmp/.slides", std::nullopt},
      {"/tmp/notes.slides.txt", std::nullopt},
      {"/tmp/deck.document.zip", std::nullopt},
      {"/tmp/noext", std::nullopt},
      {"/tmp/trailing.", std::nullopt},
      {"/tmp/..", std::nullopt},
      {"/tmp/x.slides/", std::nullopt},
      {"/tmp/x.slidesx", std::nullopt},
      {"/tmp/x.\xff", std::nullopt},
      {"/tmp/\xff.slides", std::nullopt},
      {"/tmp/\xc3\xa9t\xc3\xa9.slides", "\xc3\xa9t\xc3\xa9.slides"},
      {"/tmp/x.SL\xc3\x8f" "DES", std::nullopt},  // only ASCII letters are lower-cased
  };
  for (const auto& c : cases) {
    LocalFileState state;
    auto d = state.open_file(c.path);
    if (!c.name) {
      EXPECT_FALSE(d.has_value()) << c.path;
      EXPECT_FALSE(state.current().has_value()) << c.path;
    } else {
      ASSERT_TRUE(d.has_value()) << c.path;
      EXPECT_EQ(d->name, *c.name);
      EXPECT_EQ(d->id, 1u);
    }
  }
}

TEST(LocalFileDescriptor, JsonHasIdThenName) {
  LocalFileDescriptor d{7, "Plan.DOCUMENT"};
  EXPECT_EQ(d.to_json().dump(), R"({"id":7,"name":"Plan.DOCUMENT"})");
  // The largest id must print in full; held as a double it would be rounded to
  // 18446744073709551616.
  LocalFileDescriptor big{UINT64_MAX, "a.slides"};
  EXPECT_EQ(big.to_json().dump(), R"({"id":18446744073709551615,"name":"a.slides"})");
}

TEST(RecordOpenedLocalFile, AnnouncesOnlyTheLastAccepted) {
  ws::test::FakeApp app;
  LocalFileState state;
  record_opened_local_file(app, state, {"/tmp/a.slides"});
  ASSERT_EQ(app.events_snapshot().size(), 1u);
  // Two acceptable files and one ignored in one launch: ids 2 and 3 are taken, only 3 is announced.
  record_opened_local_file(app, state, {"/tmp/b.document", "/tmp/skip.txt", "/tmp/c.artifact"});
  auto events = app.events_snapshot();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].name, "desktop-local-file-opened");
  EXPECT_EQ(events[1].payload, (ws::Json{{"id", 3}, {"name", "c.artifact"}}));
  EXPECT_EQ(current_local_file(state).dump(), R"({"id":3,"name":"c.artifact"})");
  EXPECT_EQ(pending_local_file(state).dump(), R"({"id":3,"name":"c.artifact"})");

  // Nothing acceptable: no event, current file unchanged.
  record_opened_local_file(app, state, {"/tmp/x.txt"});
  record_opened_local_file(app, state, {});
  EXPECT_EQ(app.events_snapshot().size(), 2u);
  EXPECT_EQ(current_local_file(state).dump(), R"({"id":3,"name":"c.artifact"})");

  // Ids only grow.
  record_opened_local_file(app, state, {"/tmp/d.slides"});
  // The ignored /tmp/x.txt used up no id, so the next accepted file gets 4.
  EXPECT_EQ(app.events_snapshot().back().payload["id"], 4);
}

TEST(RecordOpenedLocalFile, LooksUpTheManagedState) {
  ws::test::FakeApp app;
  auto state = std::make_shared<LocalFileState>();
  app.states().manage(state);
  // This overload is given no state and finds the one the app manages, so the file shows up in the
  // object held here.
  record_opened_local_file(app, {"/tmp/t/Plan.DOCUMENT"});
  EXPECT_EQ(pending_local_file(*state).dump(), R"({"id":1,"name":"Plan.DOCUMENT"})");
}

TEST(RecordOpenedLocalFile, FailedEmitIsLoggedAndFileStaysPending) {
  std::vector<ws::log::Record> records;
  // The sink refers to the local records vector. It is removed again before the first assertion,
  // since a failed ASSERT returns from the test and would leave the logger calling into a dead
  // vector.
  ws::log::set_sink([&](const ws::log::Record& r) { records.push_back(r); });
  ws::log::set_max_level(ws::log::Level::Debug);
  ws::test::FakeApp app;
  app.emit_ok = false;
  LocalFileState state;
  record_opened_local_file(app, state, {"/tmp/a.slides"});
  ws::log::set_off();
  ws::log::set_sink(nullptr);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, ws::log::Level::Warn);
  EXPECT_EQ(records[0].target, "app_lib::local_file");
  EXPECT_TRUE(records[0].message.starts_with("Could not emit local file open event: ")) << records[0].message;
  // The page can still ask for the file, because storing it does not depend on the event having
  // been sent.
  EXPECT_EQ(pending_local_file(state).dump(), R"({"id":1,"name":"a.slides"})");
}

TEST(LocalFileCommands, BeforeAnyFile) {
  LocalFileState state;
  EXPECT_TRUE(pending_local_file(state).is_null());
  EXPECT_TRUE(current_local_file(state).is_null());
  // With no file open, acknowledging and cancelling succeed and do nothing, while a read needs a
  // current file and gets an error. Ids start at 1, so 0 matches no file.
  EXPECT_EQ(acknowledge_local_file(state, 1), std::nullopt);
  EXPECT_EQ(cancel_local_file_read(state, 1, "r"), std::nullopt);
  auto r = state.begin_read(0, "r");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "File request expired");
}

TEST(LocalFileCommands, PendingUntilAcknowledgedWithItsOwnId) {
  LocalFileState state;
  // Despite the name these are accepted and take ids 1 to 3, which makes four.document id 4.
  for (int i = 0; i < 3; ++i) state.open_file("/tmp/skip.slides");
  state.open_file("/tmp/four.document");
  const std::string four = R"({"id":4,"name":"four.document"})";
  EXPECT_EQ(pending_local_file(state).dump(), four);
  EXPECT_EQ(pending_local_file(state).dump(), four) << "asking does not clear pending";
  // An older id, one not given out yet and zero: each is answered without an error but leaves the
  // file pending, so a late acknowledgement cannot clear a newer file.
  for (std::uint64_t other : {3u, 5u, 0u}) {
    EXPECT_EQ(acknowledge_local_file(state, other), std::nullopt);
    EXPECT_EQ(pending_local_file(state).dump(), four) << other;
  }
  EXPECT_EQ(acknowledge_local_file(state, 4), std::nullopt);
  EXPECT_TRUE(pending_local_file(state).is_null());
  // Acknowledging clears the pending mark only; the file stays current.
  EXPECT_EQ(current_local_file(state).dump(), four);
  // A newer file is pending again.
  state.open_file("/tmp/five.slides");
  EXPECT_EQ(pending_local_file(state).dump(), R"({"id":5,"name":"five.slides"})");
}

TEST(LocalFileCommands, CancelBeforeReadStartsMakesThatReadStartCancelled) {
  LocalFileState state;
  auto d = state.open_file("/tmp/a.slides");
  EXPECT_EQ(cancel_local_file_read(state, d->id, "r1"), std::nullopt);
  auto cancelled = state.begin_read(d->id, "r1").value();
  EXPECT_TRUE(cancelled.cancel->set.load());
  // The mark was consumed: the same readId registers clear next time, other readIds were never affected.
  cancelled.cancel.reset();
  EXPECT_FALSE(state.begin_read(d->id, "r1").value().cancel->set.load());
  auto other = state.begin_read(d->id, "r2").value();
  EXPECT_FALSE(other.cancel->set.load());
  EXPECT_EQ(other.path, fs::path("/tmp/a.slides"));
}

TEST(LocalFileCommands, CancelRunningReadAndFinishedRead) {
  LocalFileState state;
  auto d = state.open_file("/tmp/a.slides");
  auto running = state.begin_read(d->id, "run").value();
  auto bystander = state.begin_read(d->id, "other").value();
  // A cancel naming another file id does nothing.
  EXPECT_EQ(cancel_local_file_read(state, d->id + 1, "run"), std::nullopt);
  EXPECT_FALSE(running.cancel->set.load());
  EXPECT_EQ(cancel_local_file_read(state, d->id, "run"), std::nullopt);
  EXPECT_TRUE(running.cancel->set.load());
  EXPECT_FALSE(bystander.cancel->set.load());

  // Finished read: the entry is dead, so the cancel is remembered for a later read under that readId.
  auto done = state.begin_read(d->id, "done").value();
  done.cancel.reset();
  EXPECT_EQ(cancel_local_file_read(state, d->id, "done"), std::nullopt);
  EXPECT_TRUE(state.begin_read(d->id, "done").value().cancel->set.load());
}

TEST(LocalFileCommands, SecondBeginReadWithRunningReadIdStopsTheOldRead) {
  LocalFileState state;
  auto d = state.open_file("/tmp/a.slides");
  auto first = state.begin_read(d->id, "same").value();
  // A readId stands for one read at a time. Registering it again sets the first read's flag and
  // takes over the entry, so the cancel further down reaches the second read.
  auto second = state.begin_read(d->id, "same").value();
  EXPECT_TRUE(first.cancel->set.load());
  EXPECT_FALSE(second.cancel->set.load());
  cancel_local_file_read(state, d->id, "same");
  EXPECT_TRUE(second.cancel->set.load());
}

TEST(LocalFileCommands, NewFileCancelsReadsAndExpiresOldId) {
  LocalFileState state;
  auto old = state.open_file("/tmp/a.slides");
  auto read = state.begin_read(old->id, "r").value();
  // No read is registered under this readId, so the cancel is remembered in the record of
  // a.slides. The last check shows that b.slides starts without it.
  cancel_local_file_read(state, old->id, "later");
  auto fresh = state.open_file("/tmp/b.slides");
  EXPECT_TRUE(read.cancel->set.load());
  auto r = state.begin_read(old->id, "r");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "File request expired");
  // The replaced record's cancelled-before-start set went with it.
  EXPECT_FALSE(state.begin_read(fresh->id, "later").value().cancel->set.load());
}

TEST(LocalFileCommands, FailedHolderMark) {
  LocalFileState state;
  auto d = state.open_file("/tmp/a.slides");
  // From here on the state answers as unavailable: the two queries give null, the commands give an
  // error, and open_file accepts nothing, so no event is sent. Locking again does not clear the
  // mark.
  LocalFileStateTestAccess::fail_while_holding_lock(state);
  EXPECT_TRUE(pending_local_file(state).is_null());
  EXPECT_TRUE(current_local_file(state).is_null());
  EXPECT_EQ(acknowledge_local_file(state, d->id), "Local file state unavailable");
  EXPECT_EQ(cancel_local_file_read(state, d->id, "r"), "Local file state unavailable");
  auto r = state.begin_read(d->id, "r");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Local file state unavailable");
  EXPECT_FALSE(state.open_file("/tmp/b.slides").has_value());
  ws::test::FakeApp app;
  record_opened_local_file(app, state, {"/tmp/c.slides"});
  EXPECT_TRUE(app.events_snapshot().empty());
}

}  // namespace
