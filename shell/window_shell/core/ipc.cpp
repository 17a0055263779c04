// IPC values shared by every backend: headers, the one-shot resolver, the layer's error texts and argument readers.
#include "window_shell/ipc.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace ws {

namespace {
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// Repeated names are all kept in order; get compares without regard to case and returns the first
// match.
void Headers::add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }

std::optional<std::string> Headers::get(std::string_view name) const {
  for (const auto& [n, v] : entries_)
    if (iequals(n, name)) return v;
  return std::nullopt;
}

// Shared by all copies of a resolver, so its destructor runs only when the last copy is gone.
struct InvokeResolver::Shared {
  Fn fn;
  std::atomic<bool> done{false};
  ~Shared() {
    // Dropped without an answer: never leave the page's promise hanging.
    if (!done.exchange(true) && fn) fn(InvokeReply::error("command was dropped without a reply"));
  }
};

InvokeResolver::InvokeResolver(Fn fn) : shared_(std::make_shared<Shared>()) { shared_->fn = std::move(fn); }

void InvokeResolver::resolve(InvokeReply reply) const {
  // The atomic exchange lets exactly one caller through, even when several threads answer at once;
  // later replies are dropped silently.
  if (!shared_ || shared_->done.exchange(true)) return;
  if (shared_->fn) shared_->fn(std::move(reply));
}

// A resolver without shared state, such as one that was moved from, counts as done.
bool InvokeResolver::done() const { return !shared_ || shared_->done.load(); }

std::string error_command_not_found(std::string_view command) { return fmt::format("command {} not found", command); }

std::string error_state_not_managed(std::string_view arg, std::string_view command) {
  return fmt::format("state not managed for field `{}` on command `{}`", arg, command);
}

std::string error_invalid_args(std::string_view command, std::string_view key, std::string_view why) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, why);
}

namespace {
// Looks up one argument for the readers below. A null value counts as missing, and a body that is
// not a JSON object fails for every key. The pointer leads into call.body, so it must not outlive
// the call.
Result<const Json*> find_arg(const CommandCall& call, std::string_view key) {
  const Json* args = std::get_if<Json>(&call.body);
  if (!args || !args->is_object())
    return fail(error_invalid_args(call.command, key, "command arguments must be a JSON object"));
  auto it = args->find(std::string(key));
  if (it == args->end() || it->is_null())
    return fail(error_invalid_args(call.command, key, fmt::format("command {} missing required key {}", call.command, key)));
  return &*it;
}
}  // namespace

Result<std::uint64_t> command_arg_u64(const CommandCall& call, std::string_view key) {
  auto found = find_arg(call, key);
  if (!found) return fail(found.error());
  const Json* v = *found;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  // A non-negative number may still be stored as signed, for instance when the JSON was built from
  // an int, so 5 passes either way. -1, 1.5 and "5" are refused.
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return fail(error_invalid_args(call.command, key, fmt::format("expected an unsigned 64-bit integer, found {}", v->dump())));
}

Result<std::string> command_arg_string(const CommandCall& call, std::string_view key) {
  auto found = find_arg(call, key);
  if (!found) return fail(found.error());
  const Json* v = *found;
  if (v->is_string()) return Result<std::string>::ok(v->get<std::string>());
  return fail(error_invalid_args(call.command, key, fmt::format("expected a string, found {}", v->dump())));
}

// Accepts a value of any type except null, and returns a copy that does not depend on the call.
Result<Json> command_arg_json(const CommandCall& call, std::string_view key) {
  auto found = find_arg(call, key);
  if (!found) return fail(found.error());
  return Result<Json>::ok(**found);
}

Result<std::shared_ptr<Channel>> command_channel_arg(const CommandCall& call, std::string_view key) {
  auto found = find_arg(call, key);
  if (!found) return fail(found.error());
  const Json* v = *found;
  std::shared_ptr<Channel> channel;
  // The channel is looked up only for an object with a "__channel" key, and only if the call
  // carries a channel_for function.
  if (v->is_object() && v->contains("__channel") && call.channel_for) channel = call.channel_for(*v);
  // One check covers a wrong type, an absent channel_for and a lookup that found nothing.
  if (!channel) return fail(error_invalid_args(call.command, key, fmt::format("expected a channel, found {}", v->dump())));
  return channel;
}

}  // namespace ws
