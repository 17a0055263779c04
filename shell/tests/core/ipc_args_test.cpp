/*
 * Checks the command-call layer without a window: header lookup, typed argument extraction, reply
 * serialisation and the one-shot resolver. Argument tests build a CommandCall by hand, pass it to
 * the extractors and look at the returned value or error text. Resolver tests count how often the
 * callback runs while copies of the resolver are used or dropped.
 */
#include "window_shell/ipc.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The command name is fixed because the argument tests look for it in the error texts.
ws::CommandCall call_with(ws::Json args) {
  ws::CommandCall call;
  call.command = "acknowledge_local_file";
  call.body = std::move(args);
  return call;
}

TEST(Headers, LookupIgnoresCaseAndFirstWins) {
  ws::Headers h;
  h.add("X-Session-Content-Range", "bytes 0-9/10");
  h.add("x-session-content-range", "second");
  EXPECT_EQ(h.get("x-SESSION-content-range"), "bytes 0-9/10");
  EXPECT_FALSE(h.get("x-session-content-type"));
  EXPECT_EQ(h.entries().size(), 2u);
}

TEST(InvokeReply, ValuesWithBytesThatAreNotUtf8StillSerialise) {
  // JSON has no room for such bytes: each invalid sequence travels as U+FFFD, valid text is kept.
  EXPECT_EQ(ws::InvokeReply::value(ws::Json{{"name", "caf\xc3\xa9 \xff\xfe"}}).json_or_message,
            "{\"name\":\"caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd\"}");
  ws::OrderedJson ordered = ws::OrderedJson::object();
  // 0xC3 opens a two-byte sequence but 0x28 is a plain "(", so only the first byte is replaced and
  // the bracket survives.
  ordered["z"] = "\xc3\x28";
  ordered["a"] = 1;
  EXPECT_EQ(ws::InvokeReply::value(ordered).json_or_message, "{\"z\":\"\xef\xbf\xbd(\",\"a\":1}");
}

TEST(CommandArgU64, Table) {
  struct Case {
    const char* args;
    bool ok;
    std::uint64_t value;
  } cases[] = {
      {R"({"id":4})", true, 4},
      {R"({"id":0})", true, 0},
      {R"({"id":18446744073709551615})", true, 18446744073709551615ull},
      {R"({"id":18446744073709551616})", false, 0},  // past u64: parsed as a float
      {R"({"id":-1})", false, 0},
      {R"({"id":1.5})", false, 0},
      {R"({"id":"4"})", false, 0},
      {R"({"id":null})", false, 0},
      {R"({})", false, 0},
      {R"([4])", false, 0},
  };
  for (const auto& c : cases) {
    auto call = call_with(ws::Json::parse(c.args));
    auto v = ws::command_arg_u64(call, "id");
    EXPECT_EQ(v.has_value(), c.ok) << c.args;
    if (c.ok) {
      EXPECT_EQ(*v, c.value) << c.args;
      EXPECT_TRUE(v.error().empty());
    } else {
      // An error has to name both the argument and the command, so that a page author can tell
      // which call was wrong.
      EXPECT_NE(v.error().find("id"), std::string::npos) << v.error();
      EXPECT_NE(v.error().find("acknowledge_local_file"), std::string::npos) << v.error();
    }
  }
}

TEST(CommandArgs, RawBodyIsNotAnArgumentObject) {
  ws::CommandCall call;
  call.command = "read_local_file";
  // A body of bytes has no members to look up, so the extractor must answer an error instead of
  // reading it as JSON.
  call.body = ws::Bytes{1, 2, 3};
  auto read_id = ws::command_arg_string(call, "readId");
  EXPECT_FALSE(read_id);
  EXPECT_NE(read_id.error().find("readId"), std::string::npos);
}

TEST(CommandArgs, StringAndChannel) {
  auto call = call_with(ws::Json::parse(R"({"readId":"r1","onChunk":{"__channel":7},"bad":{"x":1}})"));
  struct Ch : ws::Channel {
    std::uint64_t id() const override { return 7; }
    bool send_bytes(std::span<const std::uint8_t>) override { return true; }
    bool send_json(const ws::Json&) override { return true; }
  };
  call.channel_for = [](const ws::Json& j) -> std::shared_ptr<ws::Channel> {
    // A missing key falls back to 0: {"__channel":7} yields a channel, while {"x":1} gives 0 and
    // so a null pointer, which command_channel_arg must turn into an error.
    if (j.value("__channel", 0) == 7) return std::make_shared<Ch>();
    return nullptr;
  };
  EXPECT_EQ(ws::command_arg_string(call, "readId").value(), "r1");
  EXPECT_FALSE(ws::command_arg_string(call, "onChunk"));
  auto ch = ws::command_channel_arg(call, "onChunk");
  ASSERT_TRUE(ch);
  ASSERT_TRUE(*ch);
  EXPECT_EQ((*ch)->id(), 7u);
  auto bad = ws::command_channel_arg(call, "bad");
  EXPECT_FALSE(bad);
  EXPECT_NE(bad.error().find("bad"), std::string::npos);
}

TEST(InvokeResolver, AnswersExactlyOnceAcrossThreads) {
  std::atomic<int> calls{0};
  ws::InvokeReply last;
  {
    ws::InvokeResolver r([&](ws::InvokeReply reply) {
      ++calls;
      last = reply;
    });
    std::vector<std::thread> ts;
    // Each thread captures its own copy of the resolver, so eight answers race for one callback.
    // Joining before the checks makes reading the plain variable `last` sound.
    for (int i = 0; i < 8; ++i) ts.emplace_back([r, i] { r.resolve_value(ws::Json(i)); });
    for (auto& t : ts) t.join();
    EXPECT_TRUE(r.done());
  }
  // Counted after the block, so that destroying the last copy is also shown to add no second
  // answer.
  EXPECT_EQ(calls.load(), 1);
  EXPECT_TRUE(last.ok);
}

// Both copies die unanswered at the end of the block, and that must produce one rejection with a
// message, not two and not silence.
TEST(InvokeResolver, DroppedWithoutAnswerRejects) {
  ws::InvokeReply got;
  int calls = 0;
  {
    ws::InvokeResolver r([&](ws::InvokeReply reply) {
      ++calls;
      got = reply;
    });
    auto copy = r;  // copies share the one answer
  }
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(got.ok);
  EXPECT_FALSE(got.json_or_message.empty());
}

TEST(InvokeReply, OrderedValueKeepsKeyOrder) {
  ws::OrderedJson j;
  j["id"] = 1;
  j["name"] = "Plan.DOCUMENT";
  EXPECT_EQ(ws::InvokeReply::value(j).json_or_message, R"({"id":1,"name":"Plan.DOCUMENT"})");
}

}  // namespace
