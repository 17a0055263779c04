// The test program's opener: instead of starting the desktop's handler, it appends each URL to the file named by
// CORVESSA_TEST_OPENER_LOG. Linked only into corvessa_placement_test, where it replaces the weak system launcher.
#include "opener.hpp"

#include <cstdlib>
#include <fstream>

namespace ws::opener {

Launcher system_launcher() {
  return [](const std::string& url) -> std::optional<std::string> {
    const char* log = std::getenv("CORVESSA_TEST_OPENER_LOG");
    if (!log || !*log) return std::string("CORVESSA_TEST_OPENER_LOG is not set");
    std::ofstream out(log, std::ios::app);
    out << url << '\n';
    if (!out) return std::string("could not write the opener log");
    return std::nullopt;
  };
}

}  // namespace ws::opener
