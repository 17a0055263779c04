// The application context thread of start-up.
#include "app_lib.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>

namespace {

std::size_t count_lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(ContextThread, BuildsOnItsOwnThreadWithAnEightMebibyteStack) {
  pthread_t caller = pthread_self();
  bool other_thread = false;
  std::size_t stack = 0;
  ws::AppContext out;
  int code = app_lib::build_context_on_thread(
      [&] {
        other_thread = !pthread_equal(caller, pthread_self());
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        ws::AppContext ctx;
        ctx.product_name = "Corvessa";
        return ctx;
      },
      out);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(other_thread);
  EXPECT_GE(stack, 8u * 1024 * 1024);
  EXPECT_EQ(out.product_name, "Corvessa");
}

TEST(ContextThread, ThrowingBuilderExits101WithOneLine) {
  ws::AppContext out;
  testing::internal::CaptureStderr();
  int code = app_lib::build_context_on_thread([]() -> ws::AppContext { throw std::runtime_error("bad\nconstant"); }, out);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 101);
  EXPECT_EQ(count_lines(err), 1u) << err;
  EXPECT_NE(err.find("context"), std::string::npos);
  EXPECT_NE(err.find("bad constant"), std::string::npos);
}

}  // namespace
