#pragma once
// Collects the log records written while it lives (every level), then puts the facade back to off.
#include "window_shell/log.hpp"

#include <mutex>
#include <string>
#include <vector>

namespace menu_test {

class LogCapture {
 public:
  LogCapture() {
    ws::log::set_sink([this](const ws::log::Record& r) {
      std::lock_guard lock(mu_);
      records_.push_back(r);
    });
    ws::log::set_max_level(ws::log::Level::Debug);
  }
  ~LogCapture() {
    ws::log::set_sink(nullptr);
    ws::log::set_off();
  }
  std::vector<ws::log::Record> records() {
    std::lock_guard lock(mu_);
    return records_;
  }

 private:
  std::mutex mu_;
  std::vector<ws::log::Record> records_;
};

}  // namespace menu_test
