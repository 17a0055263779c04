// The program's launch arguments for the setup tests, which run without the real start-up (run.cpp).
#include "facilities/launch_args_double.hpp"

#include "app_lib.hpp"

namespace placement_test {
std::vector<std::string> g_launch_args = {"corvessa"};
std::string g_launch_cwd = "/";
}  // namespace placement_test

namespace app_lib {
const std::vector<std::string>& launch_args() { return placement_test::g_launch_args; }
const std::string& launch_cwd() { return placement_test::g_launch_cwd; }
}  // namespace app_lib
