/*
 * Checks an endpoint for a newer version, downloads it, verifies its signature and installs it,
 * all on request from the page. A check stores the pending update in the resource table and gives
 * the page its id; download and install find it again by that id. Downloading leaves the bytes in
 * the update only once the signature holds, and installing takes them from there, so the order is
 * check, download, install. Network and install work runs in background jobs that share the
 * settings made at setup.
 */
#include "updater.hpp"

#include "window_shell/log.hpp"

#include <fmt/format.h>

namespace ws::updater {
namespace {

constexpr const char* kTarget = "window_shell::updater";

Json event_json(const char* name) { return Json{{"event", name}}; }

// Page-facing texts: the detail goes to the log, the page gets the kind of failure.
constexpr const char* kCheckFailed = "Could not check for updates";
constexpr const char* kDownloadFailed = "Could not download the update";
constexpr const char* kVerifyFailed = "The update's signature is not valid";
constexpr const char* kInstallFailed = "Could not install the update";

class UpdaterPlugin : public Plugin {
 public:
  explicit UpdaterPlugin(Options options) : options_(std::move(options)) {}

  std::string name() const override { return kPluginName; }

  std::optional<std::string> setup(AppHandle& app, const AppContext& context) override {
    // Settings are completed here, before commands hand them to background jobs; nothing in the
    // plugin changes them later. A configuration problem is only logged, so the program still
    // starts and the commands report failure instead.
    settings_ = std::make_shared<Settings>(settings_from_context(context));
    if (!options_.platform.empty()) settings_->platform = options_.platform;
    if (!options_.installer) options_.installer = platform_installer();
    if (settings_->problem) WS_LOG(Warn, kTarget, "The updater is not configured: {}", *settings_->problem);
    app.states().manage(std::make_shared<ResourceTable>());  // kept when the core registered one already
    resources_ = app.state<ResourceTable>();
    return std::nullopt;
  }

  // Returns true once the command is recognised, even if it was rejected, and false for a name it
  // does not know. The jobs capture copies of the shared pointers, not the plugin itself.
  bool handle_command(AppHandle& app, const std::string& command, CommandCall& call) override {
    if (command == "check") {
      app.spawn_blocking([settings = settings_, resources = resources_, resolver = call.resolver] {
        auto found = check_for_update(*settings);
        if (!found) {
          resolver.reject(found.error());
          return;
        }
        // A successful check with a null pointer means there is no update, which the page sees as
        // null rather than as an error.
        if (!*found) {
          resolver.resolve_value(Json(nullptr));
          return;
        }
        const auto& offer = (*found)->offer;
        OrderedJson reply;
        reply["rid"] = resources->add(*found);
        reply["currentVersion"] = settings->current_text;
        reply["version"] = offer.version;
        reply["date"] = offer.pub_date.empty() ? OrderedJson(nullptr) : OrderedJson(offer.pub_date);
        reply["body"] = offer.notes;
        resolver.resolve_value(reply);
      });
      return true;
    }
    // The combined command sets both flags, so one job does both steps and a failed download ends
    // it before the install.
    const bool download = command == "download" || command == "download_and_install";
    const bool install = command == "install" || command == "download_and_install";
    if (!download && !install) return false;

    auto rid = command_arg_u64(call, "rid");
    if (!rid) {
      call.resolver.reject(rid.error());
      return true;
    }
    auto update = resources_->get<PendingUpdate>(*rid);
    if (!update) {
      call.resolver.reject(fmt::format("resource id {} is invalid", *rid));
      return true;
    }
    // Stays null for a plain install, which sends no events.
    std::shared_ptr<Channel> events;
    if (download) {
      auto channel = command_channel_arg(call, "onEvent");
      if (!channel) {
        call.resolver.reject(channel.error());
        return true;
      }
      events = *channel;
    }
    app.spawn_blocking([settings = settings_, installer = options_.installer, update, events, download, install,
                        resolver = call.resolver] {
      // Held for the whole job. A second job on the same update is turned away at once instead of
      // waiting, so two never touch its bytes together.
      std::unique_lock busy(update->busy, std::try_to_lock);
      if (!busy) {
        resolver.reject("This update is already being downloaded or installed");
        return;
      }
      if (download) {
        if (auto e = download_update(*settings, *update, events.get())) {
          resolver.reject(*e);
          return;
        }
      }
      if (install) {
        if (auto e = install_update(*update, *installer)) {
          resolver.reject(*e);
          return;
        }
      }
      resolver.resolve_value(Json(nullptr));
    });
    return true;
  }

 private:
  Options options_;
  std::shared_ptr<Settings> settings_;
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace

// Does not fail: whatever makes updating impossible is put in problem, which check_for_update and
// download_update test first. When several things are wrong, a later finding replaces an earlier
// one.
Settings settings_from_context(const AppContext& context) {
  Settings s;
  s.platform = platform_key();
  s.transport.allow_loopback_http = context.updater_allows_loopback_http;
  s.current_text = context.version;
  if (auto v = parse_version(context.version)) s.current = *v;
  else s.problem = "the program's version is not a semantic version: " + context.version;

  const Json* config = nullptr;
  if (auto it = context.plugins.find("updater"); it != context.plugins.end() && it->is_object()) config = &*it;
  if (!config) {
    s.problem = "no updater settings";
    return s;
  }
  // Only the first endpoint is used; a list that is empty or starts with a non-string leaves the
  // endpoint empty.
  if (auto e = config->find("endpoints"); e != config->end() && e->is_array() && !e->empty() && (*e)[0].is_string())
    s.endpoint = (*e)[0].get<std::string>();
  if (s.endpoint.empty()) s.problem = "no update endpoint";
  else if (!url_allowed(s.endpoint, s.transport)) s.problem = "the update endpoint is not an https URL";

  std::string pubkey;
  if (auto k = config->find("pubkey"); k != config->end() && k->is_string()) pubkey = k->get<std::string>();
  // A missing or unreadable key is not recorded as a problem, so checks still work, but
  // download_update then refuses every update.
  if (!pubkey.empty()) {
    auto key = minisign::decode_public_key(pubkey);
    if (key) s.key = *key;
    else WS_LOG(Warn, kTarget, "The update key is not usable: {}", key.error());
  }
  return s;
}

// Has three results: an error, a null pointer when there is nothing to offer, or the pending
// update. Status 204 and a manifest without an offer both give the null pointer.
Result<std::shared_ptr<PendingUpdate>> check_for_update(const Settings& settings) {
  if (settings.problem) return fail(kCheckFailed);
  GetOptions get;
  get.max_bytes = kMaxManifestBytes;
  get.total_timeout = std::chrono::seconds(30);
  auto answer = http_get(settings.endpoint, settings.transport, get);
  if (!answer) {
    WS_LOG(Warn, kTarget, "The update check failed: {}", answer.error());
    return fail(kCheckFailed);
  }
  if (answer->status == 204) return std::shared_ptr<PendingUpdate>();
  std::string_view body(reinterpret_cast<const char*>(answer->body.data()), answer->body.size());
  auto offer = read_manifest(body, settings.platform, settings.current);
  if (!offer) {
    WS_LOG(Warn, kTarget, "The update manifest is not usable: {}", offer.error());
    return fail(kCheckFailed);
  }
  if (!*offer) return std::shared_ptr<PendingUpdate>();
  return std::make_shared<PendingUpdate>(std::move(**offer));
}

// Stores the body in update.verified as its last step, so a failed attempt leaves that field as it
// was. A null events pointer downloads without reporting.
std::optional<std::string> download_update(const Settings& settings, PendingUpdate& update, Channel* events) {
  if (settings.problem) return std::string(kDownloadFailed);
  // Read the signature before fetching anything: an update without a usable one is refused at once.
  if (!settings.key) {
    WS_LOG(Warn, kTarget, "No update key is configured: updates cannot be verified");
    return std::string(kVerifyFailed);
  }
  auto signature_file = minisign::base64_decode(update.offer.signature);
  Result<minisign::Signature> signature = signature_file ? minisign::parse_signature(*signature_file)
                                                         : Result<minisign::Signature>(fail("the signature is not base64"));
  if (!signature) {
    WS_LOG(Warn, kTarget, "The update's signature cannot be read: {}", signature.error());
    return std::string(kVerifyFailed);
  }
  if (!url_allowed(update.offer.url, settings.transport)) {
    WS_LOG(Warn, kTarget, "The update's address is not an https URL: {}", update.offer.url);
    return std::string(kDownloadFailed);
  }

  std::size_t pending = 0;
  bool delivered = true;
  // Reports the bytes gathered since the last Progress event and restarts the count. False means
  // the page did not take the event.
  auto flush = [&] {
    if (pending == 0 || !events) return true;
    delivered = events->send_json(Json{{"event", "Progress"}, {"data", {{"chunkLength", pending}}}});
    pending = 0;
    return delivered;
  };
  GetOptions get;
  get.max_bytes = kMaxUpdateBytes;
  get.on_start = [&](std::optional<std::uint64_t> length) {
    if (!events) return true;
    Json data = Json::object();
    // An unknown or zero length is left out, so the page must cope without a total.
    if (length && *length > 0) data["contentLength"] = *length;
    delivered = events->send_json(Json{{"event", "Started"}, {"data", data}});
    return delivered;
  };
  get.on_data = [&](std::span<const std::uint8_t> piece) {
    pending += piece.size();
    // Groups small pieces into fewer events. With a step of 1000, pieces of 600 and 500 would give
    // a single event of 1100.
    return pending < kProgressStepBytes || flush();
  };
  auto answer = http_get(update.offer.url, settings.transport, get);
  // Sends the remainder below one step, so the chunk lengths add up to everything on_data
  // received.
  if (answer && !flush()) answer = fail("the page stopped listening");
  if (!answer) {
    WS_LOG(Warn, kTarget, "The update download failed: {}", answer.error());
    return std::string(kDownloadFailed);
  }
  // Finished marks the end of the transfer, not acceptance: the signature is checked afterwards,
  // so the command can still be rejected.
  if (events && !events->send_json(event_json("Finished"))) {
    WS_LOG(Warn, kTarget, "The update download finished after the page stopped listening");
    return std::string(kDownloadFailed);
  }
  if (auto e = minisign::verify(*settings.key, *signature, answer->body)) {
    WS_LOG(Warn, kTarget, "The update {} was refused: {}", update.offer.version, *e);
    return std::string(kVerifyFailed);
  }
  update.verified = std::move(answer->body);
  return std::nullopt;
}

// Needs a completed download_update. A failed install keeps the bytes, so it can be tried again
// without fetching them; after a success they are gone and a repeat is told to download first.
std::optional<std::string> install_update(PendingUpdate& update, Installer& installer) {
  if (!update.verified) return std::string("The update has not been downloaded");
  if (auto e = installer.install(*update.verified)) {
    WS_LOG(Warn, kTarget, "The update {} could not be installed: {}", update.offer.version, *e);
    return std::string(kInstallFailed);
  }
  WS_LOG(Info, kTarget, "Installed the update {}", update.offer.version);
  // Installed: the bytes are not needed again, and an update may be tens of megabytes.
  update.verified.reset();
  return std::nullopt;
}

std::shared_ptr<Plugin> plugin(Options options) { return std::make_shared<UpdaterPlugin>(std::move(options)); }

}  // namespace ws::updater
