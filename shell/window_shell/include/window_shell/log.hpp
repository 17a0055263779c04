#pragma once
// Logging facade. Records carry a level, a target (module path such as "app_lib::menu"), the source file and line,
// and a formatted message. Nothing is installed by default: no sink, maximum level off, so records go nowhere.
// A test installs a sink and raises the level to receive records unchanged.
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ws::log {

enum class Level { Error = 1, Warn = 2, Info = 3, Debug = 4 };

struct Record {
  Level level;
  std::string target;
  std::string file;
  int line;
  std::string message;
};

using Sink = std::function<void(const Record&)>;

// Off by default. `max` is the most verbose level that is kept.
void set_sink(Sink sink);
void set_max_level(Level max);
void set_off();
bool enabled(Level level);
void write(Level level, std::string_view target, const char* file, int line, std::string message);

}  // namespace ws::log

// WS_LOG(Warn, "app_lib", "Could not show the main window: {}", e);
#define WS_LOG(LEVEL, TARGET, ...)                                                                       \
  do {                                                                                                   \
    if (::ws::log::enabled(::ws::log::Level::LEVEL))                                                     \
      ::ws::log::write(::ws::log::Level::LEVEL, (TARGET), __FILE__, __LINE__, ::fmt::format(__VA_ARGS__)); \
  } while (0)
