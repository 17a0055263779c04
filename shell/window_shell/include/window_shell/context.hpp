#pragma once
// The application context: product identity, window settings, plugin settings and capability grants, generated at
// build time from shell/config. The embedded asset table travels with it.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ws {

class AssetTable;

struct WindowConfig {
  std::string label = "main";
  std::string title;
  std::string url = "index.html";
  unsigned width = 0, height = 0;
  unsigned min_width = 0, min_height = 0;
  bool visible = false;
  bool resizable = true;
  bool drag_drop = false;
  bool zoom_hotkeys = false;
  bool use_https_scheme = false;
};

// The product's names the shell layer uses, all from shell/config. The page's origin is scheme://asset_host and
// storage is keyed by it: these never change once shipped.
struct ShellNames {
  std::string scheme;                 // the custom scheme of the local origin
  std::string asset_host;             // the host serving the embedded assets
  std::string ipc_host;               // the host of the IPC endpoint beside it
  std::string bridge_object;          // the window property holding the page's bridge
  std::string channel_protocol;       // the WebSocket subprotocol a channel connection asks for
  std::string token_protocol_prefix;  // the prefix of the subprotocol carrying the run's token
  std::string console_env;            // set in the environment: page console messages go to stdout

  std::string local_origin() const { return scheme + "://" + asset_host; }
  std::string ipc_origin() const { return scheme + "://" + ipc_host; }
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;  // also the name of the app's data, cache and configuration folders
  ShellNames names;
  std::vector<WindowConfig> windows;
  // Plugin settings by plugin name ("deep-link", "opener", "updater", ...), as generated from shell/config.
  nlohmann::json plugins = nlohmann::json::object();
  // Capability grants as generated from shell/config (see the IPC layer for their shape).
  nlohmann::json capabilities = nlohmann::json::array();
  // Global command scopes by owner, e.g. {"opener": {"allow": [{"url": "https://*"}, ...]}}.
  nlohmann::json scopes = nlohmann::json::object();
  // The permission catalogs the grants were resolved from, by owner.
  nlohmann::json permission_catalogs = nlohmann::json::array();
  struct Package {
    std::string name, description, authors;
    unsigned major = 0, minor = 0, patch = 0;
  } package;
  // Test and development builds only: the updater may also fetch plain http from the loopback host.
  bool updater_allows_loopback_http = false;
  // Only development builds point the window at a development server.
  std::optional<std::string> dev_url;
  const AssetTable* assets = nullptr;
  // The default window icon: raw RGBA, window_icon_size pixels square, constant data of the program.
  std::span<const std::uint8_t> window_icon;
  unsigned window_icon_size = 0;
};

}  // namespace ws
