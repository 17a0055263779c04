// The logging facade over spdlog. Records go through one spdlog sink that hands them, unchanged, to the sink a
// caller installed. With no sink installed, or the level off (the default), nothing is formed at all.
#include "window_shell/log.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <map>
#include <mutex>

namespace ws::log {
namespace {

std::atomic<int> g_max{0};  // 0 = off

spdlog::level::level_enum to_spd(Level level) {
  switch (level) {
    case Level::Error: return spdlog::level::err;
    case Level::Warn: return spdlog::level::warn;
    case Level::Info: return spdlog::level::info;
    case Level::Debug: return spdlog::level::debug;
  }
  return spdlog::level::off;
}

Level from_spd(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::err:
    case spdlog::level::critical: return Level::Error;
    case spdlog::level::warn: return Level::Warn;
    case spdlog::level::info: return Level::Info;
    default: return Level::Debug;
  }
}

class ForwardSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  void set(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (!sink_) return;
    Record record{from_spd(msg.level), std::string(msg.logger_name.data(), msg.logger_name.size()),
                  msg.source.filename ? msg.source.filename : "", msg.source.line,
                  std::string(msg.payload.data(), msg.payload.size())};
    sink_(record);
  }
  void flush_() override {}

 private:
  Sink sink_;
};

struct Facade {
  std::shared_ptr<ForwardSink> sink = std::make_shared<ForwardSink>();
  std::mutex mu;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;  // one per target

  std::shared_ptr<spdlog::logger> logger(std::string_view target) {
    std::lock_guard lock(mu);
    auto it = loggers.find(target);
    if (it != loggers.end()) return it->second;
    auto l = std::make_shared<spdlog::logger>(std::string(target), sink);
    l->set_level(spdlog::level::trace);
    return loggers.emplace(std::string(target), l).first->second;
  }
};

Facade& facade() {
  static Facade* f = new Facade();  // lives for the whole process, also during static destruction
  return *f;
}

}  // namespace

void set_sink(Sink sink) { facade().sink->set(std::move(sink)); }
void set_max_level(Level max) { g_max.store(static_cast<int>(max)); }
void set_off() { g_max.store(0); }
bool enabled(Level level) { return static_cast<int>(level) <= g_max.load(std::memory_order_relaxed); }

void write(Level level, std::string_view target, const char* file, int line, std::string message) {
  if (!enabled(level)) return;
  facade().logger(target)->log(spdlog::source_loc{file, line, ""}, to_spd(level), message);
}

}  // namespace ws::log
