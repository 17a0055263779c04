// The application context thread of start-up.
#include "app_lib.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <stdexcept>

namespace {

// Counts newline characters, so a last line without one is not counted.
std::size_t count_lines(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

TEST(ContextThread, BuildsOnItsOwnThreadWithAnEightMebibyteStack) {
  pthread_t caller = pthread_self();
  bool other_thread = false;
  std::size_t stack = 0;
  ws::AppContext out;
  // The builder writes to locals by reference and they are read right after the call, so the call
  // has to wait for its thread to finish.
  int code = app_lib::build_context_on_thread(
      [&] {
        other_thread = !pthread_equal(caller, pthread_self());
        pthread_attr_t attr;
        // Asks the running thread for its real attributes, which shows the stack it got and not
        // merely the one requested.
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

// The newline inside the exception text must come out as a space: "bad\nconstant" is reported as
// "bad constant", leaving one newline in the whole output.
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

// With the address space capped just above what is in use, no 8 MiB stack can be mapped.
[[noreturn]] void start_with_capped_address_space() {
  // The first number in statm is the total mapped size in pages, so 50000 pages of 4096 bytes
  // would mean 204800000 bytes in use.
  std::ifstream statm("/proc/self/statm");
  unsigned long pages = 0;
  statm >> pages;
  rlim_t in_use = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  // Two mebibytes of headroom leave room for small allocations but not for the 8 MiB stack.
  rlimit cap{in_use + 2 * 1024 * 1024, in_use + 2 * 1024 * 1024};
  setrlimit(RLIMIT_AS, &cap);
  ws::AppContext out;
  int code = app_lib::build_context_on_thread([] { return ws::AppContext(); }, out);
  // _Exit skips the usual stream flushing, so the message is pushed out first for the parent to
  // match.
  std::fflush(stderr);
  std::_Exit(code);
}

TEST(ContextThread, NoThreadMeansStartUpStopsWithTheSystemError) {
  // A fresh process: a forked one could reuse a cached stack of an earlier test's thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(start_with_capped_address_space(), ::testing::ExitedWithCode(1),
              "^unable to create thread with 8MiB stack: .+\n$");
}

}  // namespace
