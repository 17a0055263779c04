#pragma once
// Updater facility. Its endpoint (the manifest's URL) and verification key come only from the application context's
// "updater" settings, never from the page:
//   "plugin:updater|check"                 -> null, or {rid, currentVersion, version, date, body} for a newer version
//   "plugin:updater|download"              {rid, onEvent}: downloads and verifies the update, keeping its bytes
//   "plugin:updater|install"               {rid}: installs the bytes a download verified
//   "plugin:updater|download_and_install"  {rid, onEvent}: both
// onEvent is a channel receiving {"event":"Started","data":{"contentLength":n}} (no length when unknown),
// {"event":"Progress","data":{"chunkLength":n}} and {"event":"Finished"}. Every verification failure refuses the
// update and leaves the installed program untouched. The update is a resource, released by "plugin:resources|close".
#include "updater_http.hpp"
#include "updater_install.hpp"
#include "updater_manifest.hpp"
#include "updater_minisign.hpp"

#include "window_shell/app.hpp"
#include "window_shell/plugin.hpp"
#include "window_shell/resources.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ws::updater {

inline constexpr const char* kPluginName = "updater";
// Largest manifest and update file the updater reads.
inline constexpr std::size_t kMaxManifestBytes = 1u << 20;
inline constexpr std::size_t kMaxUpdateBytes = 1024u << 20;
// Progress is reported at most once per this many bytes (and at the end), so a fast download is not slowed by
// one page round trip per network read.
inline constexpr std::size_t kProgressStepBytes = 64u << 10;

// The facility's settings, read from the context at start.
struct Settings {
  std::string endpoint;
  std::optional<minisign::PublicKey> key;  // none: no update verifies
  Transport transport;
  Version current;
  std::string current_text;
  std::string platform;
  std::optional<std::string> problem;  // why the settings are unusable; every command fails with it
};

Settings settings_from_context(const AppContext& context);

// One update found by check: its offer, and after a download the verified bytes.
class PendingUpdate : public Resource {
 public:
  explicit PendingUpdate(UpdateOffer offer) : offer(std::move(offer)) {}
  const UpdateOffer offer;
  // Held by a download or install from start to end; a second one on the same update is refused.
  std::mutex busy;
  std::optional<std::vector<std::uint8_t>> verified;  // guarded by `busy`
};

// The steps, callable off the main thread; each gives the error text the command answers with.
Result<std::shared_ptr<PendingUpdate>> check_for_update(const Settings& settings);
std::optional<std::string> download_update(const Settings& settings, PendingUpdate& update, Channel* events);
std::optional<std::string> install_update(PendingUpdate& update, Installer& installer);

struct Options {
  std::shared_ptr<Installer> installer;  // default: platform_installer()
  std::string platform;                  // default: platform_key()
};

std::shared_ptr<Plugin> plugin(Options options = {});

}  // namespace ws::updater
