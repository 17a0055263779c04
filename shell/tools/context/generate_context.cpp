// Build-time generator of the application context: reads shell/config (the app configuration, the capability
// files and the permission catalogs), resolves the capabilities into command grants and writes one C++ source
// that builds the context. Any inconsistency in the configuration fails the build with a message.
#include "context/pubkey.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr int kIconSize = 512;

[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error(message);
}

ordered_json read_json(const fs::path& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path.string());
  try {
    return ordered_json::parse(in);
  } catch (const std::exception& e) {
    fail(path.string() + ": " + e.what());
  }
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
  return s;
}

std::string kebab_to_snake(std::string s) { return replace_all(std::move(s), "-", "_"); }

// A C++ raw string literal holding `text`.
std::string raw_literal(const std::string& text) {
  if (text.find(")ctx\"") != std::string::npos) fail("configuration text contains the literal delimiter");
  return "R\"ctx(" + text + ")ctx\"";
}

std::string quoted(const std::string& s) { return ordered_json(s).dump(); }

struct Catalog {
  std::string owner;
  std::set<std::string> commands;
  std::vector<std::string> defaults;
  ordered_json scoped = ordered_json::object();
  ordered_json json;
};

struct Grant {
  std::string command;
  std::vector<std::string> windows;
  bool local = true;
  bool operator<(const Grant& o) const { return command < o.command; }
};

class Resolver {
 public:
  explicit Resolver(std::map<std::string, Catalog> catalogs) : catalogs_(std::move(catalogs)) {}

  void resolve(const std::string& permission, const ordered_json& capability, std::vector<Grant>& out,
               ordered_json& scopes, int depth = 0) {
    if (depth > 8) fail("permission sets nest too deeply at " + permission);
    auto colon = permission.rfind(':');
    if (colon == std::string::npos) fail("permission without owner: " + permission);
    std::string owner = permission.substr(0, colon), name = permission.substr(colon + 1);
    auto it = catalogs_.find(owner);
    if (it == catalogs_.end()) fail("no permission catalog for " + owner);
    const Catalog& cat = it->second;
    if (name == "default") {
      for (const auto& entry : cat.defaults)
        resolve(entry.find(':') == std::string::npos ? owner + ":" + entry : entry, capability, out, scopes, depth + 1);
      return;
    }
    if (cat.scoped.contains(name)) {
      std::string key = plugin_owner(owner);
      for (const auto& url : cat.scoped[name]["allow"]) scopes[key]["allow"].push_back(url);
      return;
    }
    if (name.rfind("allow-", 0) == 0) {
      std::string cmd = kebab_to_snake(name.substr(6));
      if (!cat.commands.count(cmd)) fail(permission + " names no command of " + owner);
      Grant g{"plugin:" + plugin_owner(owner) + "|" + cmd, {}, capability.value("local", false)};
      for (const auto& w : capability["windows"]) g.windows.push_back(w.get<std::string>());
      out.push_back(std::move(g));
      return;
    }
    if (name.rfind("deny-", 0) == 0) fail("deny permissions are not used: " + permission);
    fail("unknown permission " + permission);
  }

  static std::string plugin_owner(const std::string& owner) {
    return owner.rfind("core:", 0) == 0 ? owner.substr(5) : owner;
  }

 private:
  std::map<std::string, Catalog> catalogs_;
};

struct Args {
  fs::path config, out, icon_out;
  std::string endpoint, pubkey;
  fs::path pubkey_file;
  std::string version;  // test builds only: the program's version in place of the configured one
  bool loopback_http = false;
  bool development = false;
};

Args parse_args(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) fail("missing value for " + k);
      return argv[++i];
    };
    if (k == "--config") a.config = next();
    else if (k == "--out") a.out = next();
    else if (k == "--updater-endpoint") a.endpoint = next();
    else if (k == "--updater-pubkey") a.pubkey = next();
    else if (k == "--updater-pubkey-file") a.pubkey_file = next();
    else if (k == "--updater-loopback-http") a.loopback_http = true;
    else if (k == "--version") a.version = next();
    else if (k == "--icon-out") a.icon_out = next();
    else if (k == "--development") a.development = true;
    else fail("unknown argument " + k);
  }
  if (a.config.empty() || a.out.empty()) fail("usage: --config DIR --out FILE");
  return a;
}

// The shell's names go into URLs, subprotocol lists and script source: each must be plain of its kind.
std::string shell_name(const ordered_json& shell, const char* key, const char* kind) {
  const std::string v = shell.at(key).get<std::string>();
  auto all = [&](auto ok) { return !v.empty() && std::all_of(v.begin(), v.end(), ok); };
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  bool ok = false;
  if (std::string_view(kind) == "scheme")  // RFC 3986 scheme, lower case
    ok = lower(v[0]) && all([&](char c) { return lower(c) || digit(c) || c == '+' || c == '-' || c == '.'; });
  else if (std::string_view(kind) == "host")
    ok = all([&](char c) { return lower(c) || digit(c) || c == '-'; });
  else if (std::string_view(kind) == "identifier")  // a JavaScript identifier
    ok = !digit(v[0]) && all([&](char c) { return lower(c) || upper(c) || digit(c) || c == '_' || c == '$'; });
  else if (std::string_view(kind) == "token")  // the quiet part of an HTTP token (a subprotocol is one)
    ok = all([&](char c) { return lower(c) || upper(c) || digit(c) || std::string_view("+-._~").find(c) != std::string_view::npos; });
  if (!ok) fail(std::string("shell.") + key + " is not a plain " + kind + ": " + v);
  return v;
}

void parse_version(const std::string& v, unsigned out[3]) {
  std::istringstream in(v);
  char dot1 = 0, dot2 = 0;
  if (!(in >> out[0] >> dot1 >> out[1] >> dot2 >> out[2]) || dot1 != '.' || dot2 != '.' || in.peek() != EOF)
    fail("version is not a plain semantic version: " + v);
}

std::string generate(const Args& args) {
  ordered_json conf = read_json(args.config / "corvessa.conf.json");

  std::map<std::string, Catalog> catalogs;
  ordered_json catalog_list = ordered_json::array();
  for (const auto& entry : fs::directory_iterator(args.config / "permissions")) {
    if (entry.path().extension() != ".json") continue;
    ordered_json j = read_json(entry.path());
    Catalog c;
    c.owner = j.at("owner").get<std::string>();
    for (const auto& cmd : j.at("commands")) c.commands.insert(cmd.get<std::string>());
    for (const auto& d : j.at("default")) c.defaults.push_back(d.get<std::string>());
    if (j.contains("scoped")) c.scoped = j["scoped"];
    c.json = j;
    if (!catalogs.emplace(c.owner, c).second) fail("two catalogs for " + c.owner);
  }
  for (const auto& [owner, c] : catalogs) catalog_list.push_back(c.json);  // sorted by owner

  std::vector<Grant> grants;
  ordered_json scopes = ordered_json::object();
  Resolver resolver(catalogs);
  std::vector<fs::path> capability_files;
  for (const auto& entry : fs::directory_iterator(args.config / "capabilities"))
    if (entry.path().extension() == ".json") capability_files.push_back(entry.path());
  std::sort(capability_files.begin(), capability_files.end());
  for (const auto& path : capability_files) {
    ordered_json cap = read_json(path);
    if (!cap.value("local", false)) fail(path.string() + ": only local capabilities are supported");
    for (const auto& p : cap.at("permissions")) resolver.resolve(p.get<std::string>(), cap, grants, scopes);
  }
  std::stable_sort(grants.begin(), grants.end());
  ordered_json grant_json = ordered_json::array();
  for (const auto& g : grants)
    grant_json.push_back({{"command", g.command}, {"windows", g.windows}, {"webviews", ordered_json::array()}, {"local", g.local}});

  // Updater settings come from the build, never from the source tree. Only a build that says so may name the
  // loopback http address of the local stand-in service.
  const bool https = args.endpoint.rfind("https://", 0) == 0;
  const bool loopback = args.endpoint.rfind("http://127.0.0.1:", 0) == 0 || args.endpoint.rfind("http://127.0.0.1/", 0) == 0 ||
                        args.endpoint.rfind("http://localhost:", 0) == 0 || args.endpoint.rfind("http://localhost/", 0) == 0;
  if (!https && !(args.loopback_http && loopback))
    fail("the updater endpoint must be an https URL" +
         std::string(args.loopback_http ? " or a loopback http URL: " : ": ") + args.endpoint);
  std::string pubkey = args.pubkey;
  if (!args.pubkey_file.empty()) {
    // A minisign public-key file; the context carries it as base64 of the whole file.
    std::ifstream in(args.pubkey_file, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) fail("cannot read " + args.pubkey_file.string());
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    pubkey.clear();
    for (std::size_t i = 0; i < file.size(); i += 3) {
      std::uint32_t n = static_cast<unsigned char>(file[i]) << 16;
      if (i + 1 < file.size()) n |= static_cast<unsigned char>(file[i + 1]) << 8;
      if (i + 2 < file.size()) n |= static_cast<unsigned char>(file[i + 2]);
      pubkey += kAlphabet[(n >> 18) & 63];
      pubkey += kAlphabet[(n >> 12) & 63];
      pubkey += i + 1 < file.size() ? kAlphabet[(n >> 6) & 63] : '=';
      pubkey += i + 2 < file.size() ? kAlphabet[n & 63] : '=';
    }
  }
  if (!pubkey.empty()) {
    auto key = app_lib::context::parse_updater_pubkey(pubkey);
    if (!key) fail("CORVESSA_UPDATER_PUBKEY: " + key.error());
  }
  ordered_json plugins = conf.at("plugins");
  plugins["updater"]["endpoints"] = ordered_json::array({args.endpoint});
  plugins["updater"]["pubkey"] = pubkey;

  const std::string version_text = args.version.empty() ? conf.at("version").get<std::string>() : args.version;
  unsigned version[3];
  parse_version(version_text, version);
  const auto& win = conf.at("app").at("windows");
  if (win.size() != 1) fail("exactly one window is configured");

  std::ostringstream o;
  o << "// Generated from shell/config by tools/context; do not edit.\n"
    << "#include \"context/context.hpp\"\n\n#include <nlohmann/json.hpp>\n\n"
    << "// The default window icon, linked in from the icon file (see window_icon.S).\n"
    << "extern \"C\" const unsigned char corvessa_window_icon[];\n"
    << "extern \"C\" const unsigned char corvessa_window_icon_end[];\n\n"
    << "namespace app_lib::context {\n\n"
    << "ws::AppContext build_app_context(const ws::AssetTable* assets) {\n"
    << "  ws::AppContext ctx;\n"
    << "  ctx.product_name = " << quoted(conf.at("productName")) << ";\n"
    << "  ctx.version = " << quoted(version_text) << ";\n"
    << "  ctx.identifier = " << quoted(conf.at("identifier")) << ";\n";
  const auto& shell = conf.at("shell");
  o << "  ctx.names.scheme = " << quoted(shell_name(shell, "scheme", "scheme")) << ";\n"
    << "  ctx.names.asset_host = " << quoted(shell_name(shell, "assetHost", "host")) << ";\n"
    << "  ctx.names.ipc_host = " << quoted(shell_name(shell, "ipcHost", "host")) << ";\n"
    << "  ctx.names.bridge_object = " << quoted(shell_name(shell, "bridgeObject", "identifier")) << ";\n"
    << "  ctx.names.channel_protocol = " << quoted(shell_name(shell, "channelProtocol", "token")) << ";\n"
    << "  ctx.names.token_protocol_prefix = " << quoted(shell_name(shell, "tokenProtocolPrefix", "token")) << ";\n"
    << "  ctx.names.console_env = " << quoted(shell_name(shell, "consoleEnv", "identifier")) << ";\n";
  if (shell.at("assetHost") == shell.at("ipcHost")) fail("shell.assetHost and shell.ipcHost must differ");
  for (const auto& w : win) {
    o << "  {\n    ws::WindowConfig w;\n"
      << "    w.label = " << quoted(w.at("label")) << ";\n"
      << "    w.title = " << quoted(w.at("title")) << ";\n"
      << "    w.url = " << quoted(w.at("url")) << ";\n"
      << "    w.width = " << w.at("width").get<unsigned>() << ";\n"
      << "    w.height = " << w.at("height").get<unsigned>() << ";\n"
      << "    w.min_width = " << w.at("minWidth").get<unsigned>() << ";\n"
      << "    w.min_height = " << w.at("minHeight").get<unsigned>() << ";\n"
      << "    w.visible = " << (w.at("visible").get<bool>() ? "true" : "false") << ";\n"
      << "    w.resizable = " << (w.at("resizable").get<bool>() ? "true" : "false") << ";\n"
      << "    w.drag_drop = " << (w.at("dragDropEnabled").get<bool>() ? "true" : "false") << ";\n"
      << "    w.zoom_hotkeys = " << (w.at("zoomHotkeysEnabled").get<bool>() ? "true" : "false") << ";\n"
      << "    w.use_https_scheme = " << (w.at("useHttpsScheme").get<bool>() ? "true" : "false") << ";\n"
      << "    ctx.windows.push_back(std::move(w));\n  }\n";
  }
  const auto& pkg = conf.at("package");
  o << "  ctx.package.name = " << quoted(pkg.at("name")) << ";\n"
    << "  ctx.package.description = " << quoted(pkg.at("description")) << ";\n"
    << "  ctx.package.authors = " << quoted(pkg.at("authors")) << ";\n"
    << "  ctx.package.major = " << version[0] << ";\n"
    << "  ctx.package.minor = " << version[1] << ";\n"
    << "  ctx.package.patch = " << version[2] << ";\n"
    << "  ctx.plugins = nlohmann::json::parse(" << raw_literal(plugins.dump()) << ");\n"
    << "  ctx.capabilities = nlohmann::json::parse(" << raw_literal(grant_json.dump()) << ");\n"
    << "  ctx.scopes = nlohmann::json::parse(" << raw_literal(scopes.dump()) << ");\n"
    << "  ctx.permission_catalogs = nlohmann::json::parse(" << raw_literal(catalog_list.dump()) << ");\n";
  if (args.loopback_http) o << "  ctx.updater_allows_loopback_http = true;\n";
  if (args.development) o << "  ctx.dev_url = " << quoted(conf.at("build").at("devUrl")) << ";\n";
  o << "  ctx.window_icon = {corvessa_window_icon, static_cast<std::size_t>(corvessa_window_icon_end - corvessa_window_icon)};\n"
    << "  ctx.window_icon_size = " << kIconSize << ";\n"
    << "  ctx.assets = assets;\n  return ctx;\n}\n\n}  // namespace app_lib::context\n";
  return o.str();
}

}  // namespace

// The default window icon: our own mark, drawn here as 512x512 RGBA (a violet disc holding an open white ring),
// four samples per pixel for smooth edges.
std::string draw_icon() {
  std::string rgba(static_cast<std::size_t>(kIconSize) * kIconSize * 4, '\0');
  const double c = kIconSize / 2.0;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      double disc = 0, ring = 0;
      for (int sy = 0; sy < 2; ++sy) {
        for (int sx = 0; sx < 2; ++sx) {
          double dx = x + 0.25 + 0.5 * sx - c, dy = y + 0.25 + 0.5 * sy - c;
          double r = std::sqrt(dx * dx + dy * dy);
          if (r <= 240) disc += 0.25;
          bool gap = dx > 0 && std::abs(dy) < 0.42 * dx;  // the ring opens to the right
          if (r >= 92 && r <= 150 && !gap) ring += 0.25;
        }
      }
      auto* px = reinterpret_cast<unsigned char*>(&rgba[(static_cast<std::size_t>(y) * kIconSize + x) * 4]);
      double r = 0x84, g = 0x63, b = 0xCE;
      r = r + (255 - r) * ring;
      g = g + (255 - g) * ring;
      b = b + (255 - b) * ring;
      px[0] = static_cast<unsigned char>(r);
      px[1] = static_cast<unsigned char>(g);
      px[2] = static_cast<unsigned char>(b);
      px[3] = static_cast<unsigned char>(255 * disc);
    }
  }
  return rgba;
}

int main(int argc, char** argv) {
  try {
    Args args = parse_args(argc, argv);
    std::string text = generate(args);
    fs::path tmp = args.out;
    tmp += ".tmp";
    {
      std::ofstream out(tmp);
      out << text;
      if (!out) fail("cannot write " + tmp.string());
    }
    fs::rename(tmp, args.out);
    if (!args.icon_out.empty()) {
      std::ofstream icon(args.icon_out, std::ios::binary);
      icon << draw_icon();
      if (!icon) fail("cannot write " + args.icon_out.string());
    }
  } catch (const std::exception& e) {
    std::cerr << "context generator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
