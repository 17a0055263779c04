/*
 * Checks level filtering and record contents of the process-wide logger. The fixture installs a
 * sink that collects records, each test raises the level if it needs output, and teardown puts the
 * global state back so that tests do not affect each other.
 */
#include "window_shell/log.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct LogCapture : ::testing::Test {
  std::vector<ws::log::Record> records;
  void SetUp() override {
    ws::log::set_sink([this](const ws::log::Record& r) { records.push_back(r); });
  }
  // The sink holds a pointer to this fixture, so it must be gone before the fixture is destroyed.
  // The level is reset because the off-by-default test relies on it.
  void TearDown() override {
    ws::log::set_off();
    ws::log::set_sink(nullptr);
  }
};

TEST_F(LogCapture, OffByDefaultSoNothingReachesTheSink) {
  WS_LOG(Error, "app_lib", "Could not show the main window: {}", "boom");
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(ws::log::enabled(ws::log::Level::Error));
}

TEST_F(LogCapture, SinkReceivesRecordUnchanged) {
  ws::log::set_max_level(ws::log::Level::Debug);
  // Must stay directly above the WS_LOG line, since the expected number is this line plus one.
  int line = __LINE__ + 1;
  WS_LOG(Warn, "app_lib::menu", "Could not apply zoom {}: {}", 1.1, "no view");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, ws::log::Level::Warn);
  EXPECT_EQ(records[0].target, "app_lib::menu");
  EXPECT_EQ(records[0].file, __FILE__);
  EXPECT_EQ(records[0].line, line);
  EXPECT_EQ(records[0].message, "Could not apply zoom 1.1: no view");
}

TEST_F(LogCapture, MaximumLevelFiltersMoreVerboseRecords) {
  ws::log::set_max_level(ws::log::Level::Warn);
  WS_LOG(Error, "a", "e");
  WS_LOG(Warn, "b", "w");
  WS_LOG(Info, "c", "i");
  WS_LOG(Debug, "d", "d");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, ws::log::Level::Error);
  EXPECT_EQ(records[0].target, "a");
  EXPECT_EQ(records[1].level, ws::log::Level::Warn);
  EXPECT_EQ(records[1].target, "b");
}

TEST_F(LogCapture, MessageWithBracesIsNotReformatted) {
  ws::log::set_max_level(ws::log::Level::Debug);
  WS_LOG(Debug, "app_lib", "{}", "literal {} and {0}");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "literal {} and {0}");
}

}  // namespace
