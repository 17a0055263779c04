#pragma once
// The update manifest (latest.json) and semantic versions. The manifest is
//   {"version": "1.244.0", "notes": "...", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<base64 of the .minisig file>"}, ...}}
// and offers an update only when its version is higher than the program's by semantic-versioning precedence.
#include "window_shell/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws::updater {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; build metadata is dropped
};

// "1.2.3", "1.2.3-beta.2", "1.2.3+build.5" (a leading "v" is accepted); nullopt when it is not one.
std::optional<Version> parse_version(std::string_view text);
// <0, 0, >0 by precedence: numbers numerically, a pre-release below its release, identifiers one by one (numeric
// ones numerically and below alphanumeric ones), and a shorter set of identifiers below a longer one it starts.
int compare_versions(const Version& a, const Version& b);

// The manifest's platform key of this build: "<os>-<arch>", e.g. "linux-x86_64", "windows-x86_64".
std::string platform_key();

struct UpdateOffer {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // base64 of the signature file
};

// The offer for `platform` when the manifest's version is higher than `current`, nullopt when it is not; an error
// when the manifest is not one or lacks this platform while offering a newer version.
Result<std::optional<UpdateOffer>> read_manifest(std::string_view body, std::string_view platform, const Version& current);

}  // namespace ws::updater
