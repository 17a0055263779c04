/*
 * Tests a slot that passes messages from a sending thread to a receiver, one at a time. put()
 * waits while the slot is full, take() empties it, and two calls end the exchange: release() lets
 * the last message still be taken, while drop() discards it and fails a waiting sender.
 */
#include "window_shell/channel_slot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

ws::ChannelSlot::Message bytes(std::uint8_t b) { return {false, ws::Bytes{b}}; }

TEST(ChannelSlot, SenderHoldsAtMostOneMessageInFlight) {
  ws::ChannelSlot slot;
  std::atomic<int> sent{0};
  std::thread sender([&] {
    for (std::uint8_t i = 0; i < 5; ++i) {
      ASSERT_TRUE(slot.put(bytes(i)));
      ++sent;
    }
    ASSERT_TRUE(slot.put({true, ws::Bytes{'n', 'u', 'l', 'l'}}));
    ++sent;
    slot.release();
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(sent.load(), 1) << "the second put waits until the first message is taken";
  std::vector<ws::ChannelSlot::Message> got;
  // take() may find the slot empty between two puts, so the loop goes by finished(), not by an
  // empty result.
  while (!slot.finished()) {
    if (auto m = slot.take()) {
      got.push_back(std::move(*m));
      std::this_thread::sleep_for(5ms);
      // After n messages are taken, at most one more can be in the slot: with one taken, sent is 2
      // at most.
      EXPECT_LE(sent.load(), static_cast<int>(got.size()) + 1);
    }
  }
  sender.join();
  ASSERT_EQ(got.size(), 6u);
  for (std::uint8_t i = 0; i < 5; ++i) {
    EXPECT_FALSE(got[i].json);
    EXPECT_EQ(got[i].data, ws::Bytes{i});
  }
  EXPECT_TRUE(got[5].json);
  EXPECT_EQ(slot.sent(), 6u);
}

TEST(ChannelSlot, PageGoneFailsAWaitingSenderAndEveryLaterSend) {
  ws::ChannelSlot slot;
  ASSERT_TRUE(slot.put(bytes(1)));
  std::atomic<int> result{-1};
  std::thread sender([&] { result = slot.put(bytes(2)) ? 1 : 0; });
  std::this_thread::sleep_for(30ms);
  // Still -1, so the second put has not returned.
  EXPECT_EQ(result.load(), -1);
  slot.drop();
  sender.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(slot.put(bytes(3)));
  EXPECT_FALSE(slot.take()) << "the message in flight is dropped with the page";
  EXPECT_TRUE(slot.finished());
}

TEST(ChannelSlot, NoWaitPutFailsOnAFullSlot) {
  ws::ChannelSlot slot;
  EXPECT_TRUE(slot.put(bytes(1), false));
  EXPECT_FALSE(slot.put(bytes(2), false));
  ASSERT_TRUE(slot.take());
  EXPECT_TRUE(slot.put(bytes(3), false));
}

TEST(ChannelSlot, ReleaseFinishesOnlyAfterTheLastMessageIsTaken) {
  ws::ChannelSlot slot;
  ASSERT_TRUE(slot.put(bytes(7)));
  slot.release();
  EXPECT_FALSE(slot.finished());
  // Fails at once after release(), instead of waiting for the full slot to empty.
  EXPECT_FALSE(slot.put(bytes(8)));
  auto m = slot.take();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->data, ws::Bytes{7});
  EXPECT_TRUE(slot.finished());
}

TEST(ChannelSlot, OneClaimAndUnclaimedChannelsClose) {
  ws::ChannelSlot claimed, unclaimed;
  EXPECT_TRUE(claimed.claim());
  EXPECT_FALSE(claimed.claim());
  claimed.release_unclaimed();
  EXPECT_FALSE(claimed.finished()) << "a claimed channel stays open for its command";
  unclaimed.release_unclaimed();
  EXPECT_TRUE(unclaimed.finished());
  // Either the claim or the put may be what refuses.
  EXPECT_FALSE(unclaimed.claim() && unclaimed.put(bytes(1)));
}

}  // namespace
