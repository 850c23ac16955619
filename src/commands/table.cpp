/*
 * Turns a command's name and the text of a JSON object into a call of a typed C++ function, and
 * its result back into JSON. Each row of the table wraps one function in a closure with a uniform
 * signature. The closure reads the arguments, refuses if one was bad, checks the backup where the
 * row demands it, and only then runs the function. Lookup by name hands out pointers into a table
 * that is built once and never changes.
 */
#include "src/commands/table.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/json/json.h"
#include "src/commands/addresses.h"
#include "src/commands/backup.h"
#include "src/commands/confirm.h"
#include "src/commands/lifecycle.h"
#include "src/commands/node_settings.h"
#include "src/commands/overview.h"
#include "src/commands/previews.h"
#include "src/commands/status.h"
#include "src/onboarding/guards.h"

namespace brimlet::commands {
namespace {

// BackedUp rows are refused until the backup check passes. The onboarding, unlock and restore rows
// are Always.
enum class When : std::uint8_t { Always, BackedUp };

/// Reads a call's arguments one by one, and remembers the first that it could not.
class Arguments {
 public:
  // Both texts are only viewed, so they must outlive this object; it lives for a single call.
  Arguments(std::string_view command, std::string_view object) : command_(command), object_(object) {}

  template <class T>
  T read(std::string_view key) {
    // A lookup that fails is treated like a key that is absent.
    const auto text = json::find_member(object_, key).value_or(std::nullopt);
    // An absent argument reads as null, which only an optional one accepts.
    auto value = json::read<T>(text.value_or("null"), json::Dialect::Call);
    if (value) return std::move(*value);
    // A key that is present with a bad value gets the reader's own description. Without "confirm",
    // onboard_new answers: invalid args `confirm` for command `onboard_new`: command onboard_new
    // missing required key confirm.
    reject(key, text ? value.error().description
                     : fmt::format("command {} missing required key {}", command_, key));
    // A default value lets the remaining arguments be read; it never reaches a command, since the
    // verdict is checked first.
    return {};
  }

  const Outcome<void>& verdict() const { return verdict_; }

 private:
  void reject(std::string_view key, std::string_view reason) {
    // Later failures are dropped, so the message names the first bad argument.
    if (verdict_)
      verdict_ = refuse(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
  }

  std::string_view command_;
  std::string_view object_;
  Outcome<void> verdict_;
};

template <class T>
Outcome<SecretString> encode(const Outcome<T>& outcome) {
  if (!outcome) return fail(outcome.error());
  if constexpr (std::is_void_v<T>) {
    // A command without a result still has to answer with JSON text, so an empty value is written
    // in its place.
    return json::write(std::monostate{});
  } else {
    return json::write(*outcome);
  }
}

/// `keys` name the parameters of `body`, whose types say how each is read.
template <class T, class... Parameters, class... Keys>
Command command(std::string_view name, Runs runs, When when,
                Outcome<T> (*body)(AppState&, const Parameters&...), const Keys*... keys) {
  // Captures by copy, because the closure outlives this function. The name and keys are pointers
  // to text, which must therefore last as long as the table; string literals do.
  const auto call = [=](AppState& state, std::string_view object) -> Outcome<SecretString> {
    Arguments arguments(name, object);
    // Braces evaluate from left to right, so "first" follows the order of the parameters. The two
    // packs expand together, so a row with too many or too few keys does not compile.
    const std::tuple<Parameters...> values{arguments.read<Parameters>(keys)...};
    TRY(arguments.verdict());
    // Checked at each call, not when the table is built, and after the arguments: a malformed call
    // is reported as such even when the backup is unchecked.
    if (when == When::BackedUp) TRY(onboarding::require_backup_checked(state));
    return encode(std::apply([&](const auto&... value) { return body(state, value...); }, values));
  };
  return {name, runs, call};
}

// Marks a finished row, since the flag is false by default and command() does not set it.
Command answering_secret(Command command) {
  command.answers_secret = true;
  return command;
}

// The key texts are the names the caller must use in its JSON object, in the order of the
// function's parameters after the state. A new command needs a row here to be found.
std::vector<Command> all_commands() {
  using enum Runs;
  using enum When;
  // clang-format off
  return {
    command("app_state",                    Inline, Always,   app_state),
    command("scan_progress",                Inline, Always,   scan_progress),
    command("node_retry",                   Inline, Always,   node_retry),
    command("node_test",                    Pool,   Always,   node_test_blocking),
    command("wallet_rescan",                Pool,   Always,   wallet_rescan_blocking),
    command("send_preview",                 Pool,   BackedUp, send_preview_blocking, "req"),
    command("send_cancel",                  Inline, Always,   send_cancel, "id"),
    command("send_confirm",                 Pool,   BackedUp, send_confirm_blocking, "id"),
    command("shield_preview",               Pool,   BackedUp, shield_preview_blocking),
    command("move_to_orchard_preview",      Pool,   BackedUp, move_to_orchard_preview_blocking),
    command("import_key",                   Pool,   BackedUp, import_key_blocking, "wif"),
    command("import_sweep_preview",         Pool,   BackedUp, import_sweep_preview_blocking, "from"),
    command("import_shield_preview",        Pool,   BackedUp, import_shield_preview_blocking, "from"),
    command("onboard_new",                  Pool,   Always,   onboard_new_blocking, "passphrase", "confirm"),
    answering_secret(command("onboard_reveal",    Inline, Always, onboard_reveal)),
    answering_secret(command("onboard_challenge", Inline, Always, onboard_challenge)),
    command("onboard_verify",               Inline, Always,   onboard_verify, "answers"),
    command("onboard_discard",              Pool,   Always,   onboard_discard_blocking),
    command("unlock",                       Pool,   Always,   unlock_blocking, "passphrase"),
    command("lock_wallet",                  Pool,   Always,   lock_wallet_blocking),
    command("restore_wallet",               Pool,   Always,   restore_wallet_blocking,
                                                              "phrase", "passphrase", "confirm", "birthday"),
    command("restore_check_birthday",       Inline, Always,   restore_check_birthday, "birthday"),
    command("wallet_overview",              Inline, Always,   wallet_overview),
    command("wallet_history",               Inline, Always,   wallet_history),
    command("settings_get",                 Inline, Always,   settings_get, "network"),
    command("settings_set",                 Pool,   Always,   settings_set_blocking, "settings"),
    command("receive_address",              Inline, BackedUp, receive_address),
    command("receive_new_address",          Pool,   BackedUp, receive_new_address),
    command("receive_unified_address",      Inline, BackedUp, receive_unified_address),
    command("receive_new_unified_address",  Pool,   BackedUp, receive_new_unified_address),
    command("receive_shielded_address",     Inline, BackedUp, receive_shielded_address),
    command("receive_new_shielded_address", Pool,   BackedUp, receive_new_shielded_address),
  };
  // clang-format on
}

}  // namespace

const Command* find_command(std::string_view name) {
  // Built on the first call, which the language makes safe across threads. The vector is never
  // changed afterwards, so the pointers returned stay valid.
  static const std::vector<Command> commands = all_commands();
  const auto found = std::ranges::find(commands, name, &Command::name);
  return found != commands.end() ? &*found : nullptr;
}

}  // namespace brimlet::commands
