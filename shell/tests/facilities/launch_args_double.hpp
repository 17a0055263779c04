/*
 * Lets setup tests replace the launch arguments and folder app_lib reports.
 */
#pragma once
#include <string>
#include <vector>

namespace placement_test {
extern std::vector<std::string> g_launch_args;
extern std::string g_launch_cwd;
}  // namespace placement_test
