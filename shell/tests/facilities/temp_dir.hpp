#pragma once
// A private temporary folder for one test, removed afterwards; and a scoped environment variable.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace placement_test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "corvessa-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1); else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// GLib reads the XDG folders once per process: a test process points XDG_CONFIG_HOME at one folder of its own
// before anything asks, and its cases keep apart by app identifier (see config_identifier).
inline const std::filesystem::path& process_config_home() {
  static TempDir dir;
  static const bool set = ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1) == 0;
  (void)set;
  return dir.path();
}
// An identifier of its own for each case, so its configuration folder starts empty.
inline std::string config_identifier() {
  static int n = 0;
  return "chat.corvessa.case-" + std::to_string(++n);
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace placement_test
