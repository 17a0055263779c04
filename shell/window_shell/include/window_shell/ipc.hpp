#pragma once
// The IPC contract between the page and the shell's command handlers. Platform-neutral: the GTK backend and the
// fake backend of the unit tests both implement these.
#include "window_shell/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ws {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// Request headers of one call; names compare without regard to case, first occurrence wins on lookup.
class Headers {
 public:
  void add(std::string name, std::string value);
  std::optional<std::string> get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// A call's body: a JSON object of camelCase arguments, or raw bytes.
using InvokeBody = std::variant<Json, Bytes>;

// The value a call answers with: a JSON value (already serialised, so ordered replies keep their key order), or an
// error message string that the page's promise rejects with. JSON carries only UTF-8: bytes that are not valid
// UTF-8 (a name the page made up, a header from the network) travel as U+FFFD instead of failing the reply.
struct InvokeReply {
  bool ok = true;
  std::string json_or_message;  // JSON text when ok, the plain message otherwise

  static InvokeReply value(const Json& v) { return {true, v.dump(-1, ' ', false, Json::error_handler_t::replace)}; }
  static InvokeReply value(const OrderedJson& v) {
    return {true, v.dump(-1, ' ', false, OrderedJson::error_handler_t::replace)};
  }
  static InvokeReply error(std::string message) { return {false, std::move(message)}; }
};

// One-shot resolver, callable from any thread. A second call is ignored; a resolver dropped without a call answers
// the page with an error so that no promise is left hanging.
class InvokeResolver {
 public:
  using Fn = std::function<void(InvokeReply)>;
  InvokeResolver() = default;
  explicit InvokeResolver(Fn fn);
  void resolve(InvokeReply reply) const;
  void resolve_value(const Json& v) const { resolve(InvokeReply::value(v)); }
  void resolve_value(const OrderedJson& v) const { resolve(InvokeReply::value(v)); }
  void reject(std::string message) const { resolve(InvokeReply::error(std::move(message))); }
  bool done() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// A page-created channel passed as an argument ({"__channel": <id>} on the wire). Messages arrive in order.
// send_* block the calling (worker) thread while the previous message is still in flight, so a sender holds at most
// one chunk at a time; they return false once the page is gone or the channel was closed.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual std::uint64_t id() const = 0;
  virtual bool send_bytes(std::span<const std::uint8_t> bytes) = 0;
  virtual bool send_json(const Json& value) = 0;
};

// Sends an event to every listener of the page(s). Callable from any thread; the payload travels as JSON text,
// never spliced into script source.
class EventEmitter {
 public:
  virtual ~EventEmitter() = default;
  virtual bool emit(std::string_view event, const Json& payload) = 0;
};

struct CommandCall {
  std::string command;
  InvokeBody body;
  Headers headers;
  std::string origin;        // origin of the calling page
  std::string window_label;  // label of the calling window
  InvokeResolver resolver;
  // Resolves a channel argument ({"__channel": id}) to the live channel, or null when it is not one.
  std::function<std::shared_ptr<Channel>(const Json&)> channel_for;
};

// The layer's own error texts (wording is ours, shapes fixed here so every command reads the same).
std::string error_command_not_found(std::string_view command);
std::string error_state_not_managed(std::string_view arg, std::string_view command);
std::string error_invalid_args(std::string_view command, std::string_view key, std::string_view why);

// Argument readers: the value, or the invalid-arguments message naming key and command.
Result<std::uint64_t> command_arg_u64(const CommandCall& call, std::string_view key);
Result<std::string> command_arg_string(const CommandCall& call, std::string_view key);
Result<Json> command_arg_json(const CommandCall& call, std::string_view key);
// Never holds a null channel.
Result<std::shared_ptr<Channel>> command_channel_arg(const CommandCall& call, std::string_view key);

}  // namespace ws
