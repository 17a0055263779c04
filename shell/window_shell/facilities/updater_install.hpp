#pragma once
// Installing a verified update. The install interface is the platform's: on Linux the update is the program file
// itself and replaces it atomically; on Windows it would be the installer, written to a temporary folder and run.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace ws::updater {

class Installer {
 public:
  virtual ~Installer() = default;
  // Installs the verified bytes; the error text on failure, after which the installed program is as it was.
  virtual std::optional<std::string> install(std::span<const std::uint8_t> verified) = 0;
};

// Replaces `target` with the bytes: a temporary file in the same folder, written, given the target's mode, synced,
// then renamed over the target (and the folder synced), so the target is always either the old or the new program.
class ReplaceFileInstaller final : public Installer {
 public:
  explicit ReplaceFileInstaller(std::filesystem::path target) : target_(std::move(target)) {}
  std::optional<std::string> install(std::span<const std::uint8_t> verified) override;
  const std::filesystem::path& target() const { return target_; }

 private:
  std::filesystem::path target_;
};

// The running program's file on disk, or empty when it cannot be found.
std::filesystem::path running_program_path();

// The installer of this platform: on Linux, ReplaceFileInstaller over the running program.
std::shared_ptr<Installer> platform_installer();

}  // namespace ws::updater
