// The local-file hand-off in the real program, through the page's bridge: what the page sees of the state, a cancel
// racing the real channel, and refusals arriving as the plain message texts.
#include "support/shell_session.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using ws::test::json;

struct LocalFileWindow : ::testing::Test {
  // Each test gets its own display and home folder, and both outlive the program because
  // ShellSession is a local of the test body.
  ws::test::XDisplay display;
  ws::test::TempHome home;

  std::filesystem::path make_file(const std::string& name, std::size_t size) {
    auto path = home.root() / name;
    std::ofstream out(path, std::ios::binary);
    std::string block(1 << 16, 'x');
    // Writes blocks of 64 KiB and a shorter last one if needed: 10 bytes take a single write, 20
    // MiB take 320. Size 0 leaves an empty file.
    for (std::size_t left = size; left > 0;) {
      const std::size_t n = std::min(left, block.size());
      out.write(block.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
    return path;
  }
};

TEST_F(LocalFileWindow, PendingUntilAcknowledgedAndExpiredIds) {
  auto file = make_file("Plan.DOCUMENT", 10);
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home, {"--ignored-option", file.string(), "x://a.document"});
  ASSERT_TRUE(shell.wait_loaded());
  // Id 2 has not been given out, so acknowledging it changes nothing and reading it is refused as
  // expired. The rejected helper turns a failed call into an object with an error key, so the
  // remaining steps still run. The last two calls carry bad arguments: a string where a number
  // belongs, and no readId.
  json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const rejected = async (cmd, a) => {
      try { return {value: await C.invoke(cmd, a)}; } catch (e) { return {error: e}; }
    };
    const out = {};
    out.pending = await C.invoke('pending_local_file');
    out.ackOther = await C.invoke('acknowledge_local_file', {id: 2});
    out.stillPending = await C.invoke('pending_local_file');
    out.ack = await C.invoke('acknowledge_local_file', {id: 1});
    out.pendingAfter = await C.invoke('pending_local_file');
    out.current = await C.invoke('current_local_file');
    out.expired = await rejected('read_local_file', {id: 2, readId: 'r', onChunk: new C.Channel(() => {})});
    out.stringId = await rejected('acknowledge_local_file', {id: '1'});
    out.noReadId = await rejected('cancel_local_file_read', {id: 1});
    return out;
  )");
  const json plan = {{"id", 1}, {"name", "Plan.DOCUMENT"}};
  EXPECT_EQ(r["pending"], plan);
  EXPECT_TRUE(r["ackOther"].is_null());
  EXPECT_EQ(r["stillPending"], plan);
  EXPECT_TRUE(r["ack"].is_null());
  EXPECT_TRUE(r["pendingAfter"].is_null());
  EXPECT_EQ(r["current"], plan);
  EXPECT_EQ(r["expired"], json({{"error", "File request expired"}}));
  for (const char* k : {"stringId", "noReadId"}) {
    ASSERT_TRUE(r[k].contains("error")) << k << ": " << r[k];
    EXPECT_TRUE(r[k]["error"].is_string()) << k;
  }
  // The exact wording of argument errors is left open; they have to name the command or the
  // missing key.
  EXPECT_NE(r["stringId"]["error"].get<std::string>().find("acknowledge_local_file"), std::string::npos);
  EXPECT_NE(r["noReadId"]["error"].get<std::string>().find("readId"), std::string::npos);
}

TEST_F(LocalFileWindow, LinkNamedLikeAFileIsRefused) {
  auto file = make_file("deck.slides", 1000);
  auto link = home.root() / "link.slides";
  std::filesystem::create_symlink(file, link);
  // The link comes last, so it is the current file; its read is refused and nothing reaches the channel.
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home, {file.string(), link.string()});
  ASSERT_TRUE(shell.wait_loaded());
  json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const out = {file: await C.invoke('current_local_file'), log: []};
    const ch = new C.Channel((m) => out.log.push(m instanceof ArrayBuffer ? m.byteLength : m));
    try { out.value = await C.invoke('read_local_file', {id: out.file.id, readId: 'r', onChunk: ch}); }
    catch (e) { out.error = e; }
    return out;
  )");
  // The link is accepted by its name and takes id 2; it is refused when it is read, not when it
  // becomes the current file.
  EXPECT_EQ(r["file"], json({{"id", 2}, {"name", "link.slides"}}));
  EXPECT_EQ(r["error"], "Could not open this file");
  // An end marker would show up here too, as the callback logs a non-binary message as it is.
  EXPECT_EQ(r["log"], json::array());
}

TEST_F(LocalFileWindow, CancelWhileChunksFlow) {
  auto file = make_file("deck.slides", 20 * 1048576);
  ws::test::ShellSession shell(CORVESSA_BINARY, display, home, {file.string()});
  ASSERT_TRUE(shell.wait_loaded());
  // The cancel is sent on the first chunk without waiting for its answer, so more chunks may
  // arrive before it takes effect.
  json r = shell.run_async(R"(
    const C = window.__CORVESSA__;
    const log = [];
    const ch = new C.Channel((m) => {
      if (m instanceof ArrayBuffer) {
        if (log.length === 0) C.invoke('cancel_local_file_read', {id: 1, readId: 'flowing'});
        log.push(m.byteLength);
      } else log.push(m);
    });
    try { return {log, value: await C.invoke('read_local_file', {id: 1, readId: 'flowing', onChunk: ch})}; }
    catch (e) { return {log, error: e}; }
  )");
  EXPECT_EQ(r["error"], "File read cancelled") << r.dump();
  ASSERT_TRUE(r["log"].is_array());
  EXPECT_GE(r["log"].size(), 1u);
  // The whole file would give 20 chunks. The cancel races the read, so the exact number is not
  // fixed.
  EXPECT_LT(r["log"].size(), 20u) << "the cancel must stop the read within a chunk or two";
  for (const auto& m : r["log"]) EXPECT_EQ(m, 1048576) << "no end marker after a cancel";
}

}  // namespace
