// The shell's one value-or-error form.
#include "window_shell/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

// An error text never turns into a value by conversion: a literal would otherwise become `true`.
static_assert(!std::is_convertible_v<const char*, ws::Result<bool>>);
static_assert(!std::is_convertible_v<std::string, ws::Result<bool>>);
static_assert(!std::is_convertible_v<std::string, ws::Result<std::string>>);
static_assert(std::is_convertible_v<ws::Failure, ws::Result<bool>>);

ws::Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return ws::fail(std::string("not a digit: ") + c);
  return c - '0';
}

TEST(Result, HoldsTheValueOrTheErrorText) {
  auto seven = parse_digit('7');
  ASSERT_TRUE(seven);
  EXPECT_EQ(*seven, 7);
  EXPECT_EQ(seven.error(), "");
  auto bad = parse_digit('x');
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error(), "not a digit: x");

  // Text values and move-only values say which side they are on.
  auto text = ws::Result<std::string>::ok("fine");
  EXPECT_EQ(text.value(), "fine");
  EXPECT_EQ(ws::Result<std::string>::fail("no").error(), "no");
  ws::Result<std::unique_ptr<int>> owned = std::make_unique<int>(3);
  auto taken = std::move(owned).value();
  EXPECT_EQ(*taken, 3);
  ws::Result<bool> no = false;
  EXPECT_TRUE(no) << "false is a value, not an error";
  EXPECT_FALSE(*no);
}

}  // namespace
